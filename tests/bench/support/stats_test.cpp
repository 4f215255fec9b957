// The benchmarks' summaries: which value a median or percentile picks, and what a list without
// values gives.

#include "bench/support/stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(BenchStats, PercentilesPickTheSortedValueAtTheirShareOfTheCount) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> hundred;
    for (int i = 100; i >= 1; --i)
        hundred.push_back(i); // 100 down to 1: unsorted on purpose
    struct Case {
        const char* what;
        std::vector<double> values;
        double share, want;
    };
    // The wanted values fit index share × count into the sorted list, cut to a whole number and
    // held at the last element. For 0.95 of 100 values that is index 95, which holds 96; for 0.5
    // of 4 values it is index 2, which holds 3; share 1 would give index 100 and is held at 99.
    const Case cases[] = {
        {"one value", {7}, 0.5, 7},
        {"odd count: the middle", {5, 1, 3}, 0.5, 3},
        {"even count: the upper middle", {4, 1, 3, 2}, 0.5, 3},
        {"p99 of 100 values: the largest", hundred, 0.99, 100},
        {"p95 of 100 values", hundred, 0.95, 96},
        {"share 0: the smallest", hundred, 0.0, 1},
        {"share 1: the largest", hundred, 1.0, 100},
        {"NaN values are left out", {nan, 2, nan, 1, 3}, 0.5, 2},
        {"repeated values", {2, 2, 2, 9}, 0.5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bench::percentile(c.values, c.share), c.want);
    }
    // The median is an element of the list, not the mean of the two middle ones, which would be
    // 2.5 here.
    EXPECT_EQ(bench::median({4, 1, 3, 2}), 3);
    EXPECT_EQ(bench::sorted({3, nan, 1, 2}), (std::vector<double>{1, 2, 3}));
}

TEST(BenchStats, NoValuesOrABadShareGiveNaN) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN compares unequal even to itself, so these results need isnan rather than EXPECT_EQ.
    EXPECT_TRUE(std::isnan(bench::median({})));
    EXPECT_TRUE(std::isnan(bench::percentile({}, 0.99)));
    EXPECT_TRUE(std::isnan(bench::median({nan, nan})));
    EXPECT_TRUE(std::isnan(bench::percentile({1, 2}, 1.5)));
    EXPECT_TRUE(std::isnan(bench::percentile({1, 2}, -0.1)));
    EXPECT_TRUE(std::isnan(bench::percentile({1, 2}, nan)));
    EXPECT_TRUE(bench::sorted({}).empty());
}
