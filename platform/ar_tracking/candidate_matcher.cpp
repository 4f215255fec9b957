#include "platform/ar_tracking/candidate_matcher.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace engine::tracking {
namespace {

constexpr int kWords = 4; // a 32-byte descriptor as 64-bit words
constexpr int kNearest = 4;
// Features found in fewer of the builder's views are left out: about a third of a print's features
// remain, and a thousand-print frame found its print as often as with all found at least once.
constexpr int kMinHits = 2;

using Descriptor = std::array<uint64_t, kWords>;

Descriptor wordsOf(const uint8_t* row) {
    Descriptor d;
    std::memcpy(d.data(), row, sizeof d);
    return d;
}

// The nearest rows, closest first.
struct Nearest {
    std::array<int, kNearest> distance;
    std::array<int, kNearest> row;
    Nearest() {
        distance.fill(257);
        row.fill(-1);
    }
    void offer(int d, int r) {
        if (d >= distance[kNearest - 1]) return;
        int k = kNearest - 1;
        for (; k > 0 && distance[size_t(k - 1)] > d; --k) {
            distance[size_t(k)] = distance[size_t(k - 1)];
            row[size_t(k)] = row[size_t(k - 1)];
        }
        distance[size_t(k)] = d;
        row[size_t(k)] = r;
    }
};

// The exhaustive comparison, the costly part: compiled twice on x86, once for processors with a
// population-count instruction (nearly all), where it runs several times faster.
[[gnu::always_inline]] inline void scan(const std::vector<Descriptor>& queries,
                                        const std::vector<Descriptor>& features, std::vector<Nearest>& out) {
    out.assign(queries.size(), Nearest());
    for (size_t q = 0; q < queries.size(); ++q) {
        const Descriptor& a = queries[q];
        for (size_t i = 0; i < features.size(); ++i) {
            const Descriptor& b = features[i];
            const int d = std::popcount(a[0] ^ b[0]) + std::popcount(a[1] ^ b[1]) + std::popcount(a[2] ^ b[2]) +
                          std::popcount(a[3] ^ b[3]);
            out[q].offer(d, int(i));
        }
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
[[gnu::target("popcnt")]] void scanWithPopcount(const std::vector<Descriptor>& queries,
                                                const std::vector<Descriptor>& features,
                                                std::vector<Nearest>& out) {
    scan(queries, features, out);
}
#endif

void nearestOfEach(const std::vector<Descriptor>& queries, const std::vector<Descriptor>& features,
                   std::vector<Nearest>& out) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool popcount = __builtin_cpu_supports("popcnt");
    if (popcount) return scanWithPopcount(queries, features, out);
#endif
    scan(queries, features, out);
}

} // namespace

std::vector<FeatureMatch> matchTarget(const cv::Mat& queryDescriptors, const TargetRecord& target,
                                      int targetIndex, float ratio, int maxDistance) {
    std::vector<FeatureMatch> out;
    if (queryDescriptors.empty() || queryDescriptors.cols != 32 || target.descriptors.cols != 32) return out;
    const bool measured = target.featureHits.size() == size_t(target.descriptors.rows);
    std::vector<int> rows;
    std::vector<Descriptor> features;
    for (int r = 0; r < target.descriptors.rows; ++r)
        if (!measured || target.featureHits[size_t(r)] >= kMinHits) {
            rows.push_back(r);
            features.push_back(wordsOf(target.descriptors.ptr<uint8_t>(r)));
        }
    std::vector<Descriptor> queries;
    for (int q = 0; q < queryDescriptors.rows; ++q)
        queries.push_back(wordsOf(queryDescriptors.ptr<uint8_t>(q)));
    std::vector<Nearest> nearestOf;
    nearestOfEach(queries, features, nearestOf);
    for (int q = 0; q < queryDescriptors.rows; ++q) {
        const Nearest& nearest = nearestOf[size_t(q)];
        const int d1 = nearest.distance[0];
        if (nearest.row[0] < 0 || d1 > maxDistance) continue;
        const cv::Point2f place = target.keypoints[size_t(rows[size_t(nearest.row[0])])].pt;
        // Copies of the best one's spot are passed over; the next row is the rival.
        int rival = -1;
        for (int k = 1; k < kNearest && rival < 0 && nearest.row[size_t(k)] >= 0; ++k)
            if (cv::norm(target.keypoints[size_t(rows[size_t(nearest.row[size_t(k)])])].pt - place) >=
                kSameSpotPx)
                rival = nearest.distance[size_t(k)];
        if (rival >= 0 && d1 >= ratio * rival) continue;
        out.push_back({targetIndex, rows[size_t(nearest.row[0])], q, d1});
    }
    return out;
}

} // namespace engine::tracking
