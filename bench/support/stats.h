#pragma once
// Summaries of measured values for the benchmarks. Percentile `share` (0..1) of n values is the
// sorted value at index floor(share * n), the last one at most: the median (0.5) of an even count
// is the upper of the two middle values, p99 of 100 values the largest. NaN values are left out.
// A list with no values has no median or percentile: NaN (the tables print "nan"), never a made-up
// 0 or -1; so does a share outside 0..1.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace bench {

/// The values in ascending order, NaN values left out.
inline std::vector<double> sorted(std::vector<double> v) {
    std::erase_if(v, [](double x) { return std::isnan(x); });
    std::sort(v.begin(), v.end());
    return v;
}

inline double percentile(std::vector<double> v, double share) {
    std::erase_if(v, [](double x) { return std::isnan(x); });
    if (v.empty() || !(share >= 0.0 && share <= 1.0)) return std::numeric_limits<double>::quiet_NaN();
    const std::size_t at =
        std::min(v.size() - 1, static_cast<std::size_t>(share * static_cast<double>(v.size())));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(at), v.end());
    return v[at];
}

inline double median(std::vector<double> v) {
    return percentile(std::move(v), 0.5);
}

} // namespace bench
