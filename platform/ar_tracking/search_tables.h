#pragma once
// A dataset's search index as its file stores it: which feature of which print each indexed row
// is, and per hash table the rows' keys in ascending order with the row of each. Loading it spares
// the tracker sorting a thousand prints' features when it starts.

#include "platform/ar_tracking/binary_io.h"
#include "platform/ar_tracking/target_dataset.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace engine::tracking {

struct SearchTables {
    uint32_t scheme = 0;   ///< how the rows were chosen and keyed (descriptor_index.h)
    uint64_t rowLimit = 0; ///< the most rows the index was allowed
    int keyBits = 0;
    uint64_t seed = 0;              ///< of the key bits
    cv::Mat rowTarget, rowKeypoint; ///< CV_32S, one column: the print and feature of each row
    cv::Mat keys, order;            ///< CV_32S, a row per hash table

    size_t rows() const { return size_t(rowTarget.rows); }
    int tables() const { return keys.rows; }
};

/// Appends the tables, their arrays at payload offsets that are multiples of four.
void writeSearchTables(ByteWriter& w, const SearchTables& tables);

/// Reads tables written by writeSearchTables at the reader's place, whose bytes lie in `buffer`
/// (their arrays stay there). Every row must name a feature of `targets`, every order entry a row,
/// and each table's keys must ascend. Throws ShortDataError.
SearchTables readSearchTables(ByteReader& r, const cv::Mat& buffer, const std::vector<TargetRecord>& targets);

} // namespace engine::tracking
