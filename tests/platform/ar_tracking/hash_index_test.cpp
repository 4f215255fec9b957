// The flat locality-sensitive hash index of a large dataset's first search stage.

#include "platform/ar_tracking/hash_index.h"

#include <gtest/gtest.h>

#include <set>

namespace engine::tracking {
namespace {

// Checks a Hamming-distance search over random 32-byte rows against answers known in advance.
// Queries are copies of indexed rows with a known number of bits flipped, so the row each should
// return is known, and the reported distances are computed again with OpenCV. A second test covers
// an empty index and an empty query. Fixed seeds make each run use the same data.
cv::Mat randomRows(int n, uint64_t seed) {
    cv::Mat rows(n, 32, CV_8U);
    cv::RNG(seed).fill(rows, cv::RNG::UNIFORM, 0, 256);
    return rows;
}

TEST(HashIndex, FindsTheRowsQueriesWereCopiedFromNearestFirstAndEachOnce) {
    const cv::Mat rows = randomRows(20000, 1);
    const HashIndex index(rows, 12, 16, 1);
    ASSERT_EQ(index.rows(), 20000u);
    // Queries: rows with 0, 8 and 16 of their 256 bits flipped.
    cv::RNG rng(2);
    cv::Mat queries(300, 32, CV_8U);
    std::vector<int> source, flipped;
    for (int q = 0; q < queries.rows; ++q) {
        source.push_back(rng.uniform(0, rows.rows));
        // The counts cycle through 0, 8 and 16, giving 100 queries of each.
        flipped.push_back(8 * (q % 3));
        rows.row(source.back()).copyTo(queries.row(q));
        // A set keeps the bits distinct; drawing the same bit twice would flip it back and leave
        // the query nearer than recorded.
        std::set<int> bits;
        while (int(bits.size()) < flipped.back())
            bits.insert(rng.uniform(0, 256));
        // Bit 13, for example, lies in byte 1 under the mask 1 << 5.
        for (int b : bits)
            queries.at<uint8_t>(q, b / 8) ^= uint8_t(1 << (b % 8));
    }
    const auto found = index.search(queries);
    ASSERT_EQ(found.size(), size_t(queries.rows));
    int exact = 0, near = 0;
    for (int q = 0; q < queries.rows; ++q) {
        const Nearest& n = found[size_t(q)];
        std::set<int> seen;
        // A row of -1 ends the list when fewer than kCount neighbours were found.
        for (int k = 0; k < Nearest::kCount && n.row[size_t(k)] >= 0; ++k) {
            EXPECT_TRUE(seen.insert(n.row[size_t(k)]).second) << "row offered twice";
            if (k > 0) {
                EXPECT_LE(n.distance[size_t(k - 1)], n.distance[size_t(k)]);
            }
            EXPECT_EQ(n.distance[size_t(k)],
                      cv::norm(queries.row(q), rows.row(n.row[size_t(k)]), cv::NORM_HAMMING));
        }
        if (flipped[size_t(q)] == 0) {
            EXPECT_EQ(n.row[0], source[size_t(q)]);
            EXPECT_EQ(n.distance[0], 0);
            exact += n.row[0] == source[size_t(q)];
        } else {
            near += n.row[0] == source[size_t(q)];
        }
    }
    EXPECT_EQ(exact, 100);
    // Changed bits can keep a query from meeting its row, so near copies need only be found in
    // most cases, while exact copies must all be found.
    EXPECT_GT(near, 150) << "of 200 queries 8 or 16 bits off their row";
}

TEST(HashIndex, AnEmptyIndexFindsNothing) {
    const HashIndex index(cv::Mat(), 4, 24, 1);
    const auto found = index.search(randomRows(3, 3));
    ASSERT_EQ(found.size(), 3u);
    for (const auto& n : found)
        EXPECT_EQ(n.row[0], -1);
    EXPECT_TRUE(index.search(cv::Mat()).empty());
}

} // namespace
} // namespace engine::tracking
