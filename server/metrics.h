#pragma once
// Request counts and latency histograms per route, in the text format metrics scrapers read.

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace backend {

class RouteMetrics {
  public:
    /// Counts one answered request of the route (its registered pattern) with its status and time.
    void record(const std::string& route, int status, std::chrono::steady_clock::duration elapsed);

    /// Every count so far: "vestro_requests_total" per route and status, and the histogram
    /// "vestro_request_duration_seconds" per route. Safe to call while requests are recorded.
    std::string text() const;

  private:
    static constexpr std::array<double, 8> bucketBounds{0.001, 0.005, 0.01, 0.05, 0.1, 0.5, 1, 5};

    struct Histogram {
        std::array<std::uint64_t, bucketBounds.size()> buckets{}; ///< requests within each bound
        std::uint64_t count = 0;
        double sumSeconds = 0;
    };

    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, std::uint64_t> requests_;
    std::map<std::string, Histogram> durations_;
};

} // namespace backend
