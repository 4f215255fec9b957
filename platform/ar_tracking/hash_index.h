#pragma once
// Locality-sensitive hashing of 256-bit descriptors in flat arrays: each table keys a row by a fixed
// random choice of its bits, and holds the rows sorted by key; a query is compared with the rows that
// share its key in any table. Built in a few sorting passes, or taken as stored in a dataset file.

#include "platform/ar_tracking/hamming.h"

#include <opencv2/core.hpp>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine::tracking {

class HashIndex {
  public:
    /// Indexes the rows (CV_8U, 32 bytes each) in `tables` tables of `keyBits` bits (at most 32).
    /// The bits are drawn from `seed`: the same rows always match the same way.
    HashIndex(const cv::Mat& rows, int tables, int keyBits, uint64_t seed);
    /// Takes tables made before (`keys()` and `order()` of an index of the same rows, key size and
    /// seed): CV_32S, a row per table. Every order entry must name a row.
    HashIndex(const cv::Mat& rows, int keyBits, uint64_t seed, const cv::Mat& keys, const cv::Mat& order);

    /// The nearest rows among those that share a key with each query, closest first.
    std::vector<Nearest> search(const cv::Mat& queries) const;

    size_t rows() const { return size_t(rows_.rows); }
    int keyBits() const { return keyBits_; }
    uint64_t seed() const { return seed_; }
    /// Per table (a row each), the rows' keys in ascending order, and the row of each key.
    const cv::Mat& keys() const { return keys_; }
    const cv::Mat& order() const { return order_; }

  private:
    friend struct HashSearch;
    // For each descriptor byte holding chosen bits of a table's key: its place and each value's
    // share of the key.
    using ByteKeys = std::vector<std::pair<uint8_t, std::array<uint32_t, 256>>>;

    void chooseBits(int tables, uint64_t seed);
    uint32_t keyOf(size_t table, const uint8_t* descriptor) const;

    cv::Mat rows_; // CV_8U, 32 bytes a row
    int keyBits_ = 0;
    uint64_t seed_ = 0;
    std::vector<ByteKeys> byteKeys_;
    cv::Mat keys_, order_;
};

} // namespace engine::tracking
