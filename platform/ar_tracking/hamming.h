#pragma once
// 256-bit binary descriptors as four 64-bit words, their Hamming distance, and the few nearest rows
// of a search.

#include <opencv2/core.hpp>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine::tracking {

using Descriptor = std::array<uint64_t, 4>;

inline Descriptor wordsOf(const uint8_t* row) {
    Descriptor d;
    std::memcpy(d.data(), row, sizeof d);
    return d;
}

/// The rows of a 32-byte-per-row CV_8U matrix.
std::vector<Descriptor> wordsOf(const cv::Mat& descriptors);

// One instruction per word where the caller is compiled for the population-count instruction.
[[gnu::always_inline]] inline int hamming(const Descriptor& a, const Descriptor& b) {
    return std::popcount(a[0] ^ b[0]) + std::popcount(a[1] ^ b[1]) + std::popcount(a[2] ^ b[2]) +
           std::popcount(a[3] ^ b[3]);
}

// On x86 the distance loops are compiled twice, once for processors with the population-count
// instruction (nearly all), where they run several times faster, chosen at run time.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VESTRO_POPCOUNT_DISPATCH 1
#else
#define VESTRO_POPCOUNT_DISPATCH 0
#endif

/// Whether this processor has the population-count instruction.
bool hasPopcount();

/// The nearest rows offered, closest first; a row offered twice is kept once.
struct Nearest {
    static constexpr int kCount = 4;
    std::array<int, kCount> distance;
    std::array<int, kCount> row;

    Nearest() {
        distance.fill(257);
        row.fill(-1);
    }
    void offer(int d, int r) {
        if (d >= distance[kCount - 1]) return;
        for (int k = 0; k < kCount && distance[size_t(k)] <= d; ++k)
            if (row[size_t(k)] == r) return;
        int k = kCount - 1;
        for (; k > 0 && distance[size_t(k - 1)] > d; --k) {
            distance[size_t(k)] = distance[size_t(k - 1)];
            row[size_t(k)] = row[size_t(k - 1)];
        }
        distance[size_t(k)] = d;
        row[size_t(k)] = r;
    }
};

} // namespace engine::tracking
