#pragma once
// Locality-sensitive hashing of 256-bit descriptors in flat arrays: each table keys a row by a fixed
// random choice of its bits, and holds the rows sorted by key; a query is compared with the rows that
// share its key in any table. Built in a few sorting passes, so a thousand prints start at once.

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
    /// The bits are drawn from a fixed seed: the same rows always match the same way.
    HashIndex(const cv::Mat& rows, int tables, int keyBits);

    /// The nearest rows among those that share a key with each query, closest first.
    std::vector<Nearest> search(const cv::Mat& queries) const;

    size_t rows() const { return rows_.size(); }

  private:
    friend struct HashSearch;
    struct Table {
        // For each descriptor byte holding chosen bits: its place and each value's share of the key.
        std::vector<std::pair<uint8_t, std::array<uint32_t, 256>>> byteKeys;
        std::vector<uint32_t> keys;  // sorted
        std::vector<uint32_t> order; // the row of each key
        uint32_t keyOf(const Descriptor& d) const;
    };

    std::vector<Descriptor> rows_;
    std::vector<Table> tables_;
};

} // namespace engine::tracking
