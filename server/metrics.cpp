/*
 * Collects request counts and durations and renders them in the Prometheus text format. Each
 * record call updates a counter per route and status and a histogram per route. Both maps change
 * and are read under one mutex, so a rendered text shows a request in both metrics or in neither.
 */
#include "server/metrics.h"

#include <cstdio>

namespace backend {
namespace {

// Label values are quoted; backslash, quote and newline are escaped the way the format wants.
std::string label(const std::string& value) {
    std::string out = "\"";
    for (char c : value) {
        // A quote or backslash gets a backslash in front and is then appended below; a newline is
        // replaced by two characters, since a raw one would end the sample's line.
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out + "\"";
}

std::string number(double value) {
    char buffer[32];
    // Nine significant digits without trailing zeros, so 0.25 prints as "0.25".
    std::snprintf(buffer, sizeof buffer, "%.9g", value);
    return buffer;
}

} // namespace

void RouteMetrics::record(const std::string& route, int status, std::chrono::steady_clock::duration elapsed) {
    double seconds = std::chrono::duration<double>(elapsed).count();
    std::lock_guard lock(mutex_);
    ++requests_[{route, status}];
    Histogram& histogram = durations_[route];
    // Buckets are cumulative, as the format requires: with bounds 0.1, 0.5 and 1, a request of 0.3
    // seconds raises the last two. One slower than every bound raises only the count.
    for (std::size_t i = 0; i < bucketBounds.size(); ++i)
        if (seconds <= bucketBounds[i]) ++histogram.buckets[i];
    ++histogram.count;
    histogram.sumSeconds += seconds;
}

std::string RouteMetrics::text() const {
    std::lock_guard lock(mutex_);
    std::string out = "# HELP vestro_requests_total Requests answered, by route and status.\n"
                      "# TYPE vestro_requests_total counter\n";
    for (const auto& [key, count] : requests_)
        out += "vestro_requests_total{route=" + label(key.first) + ",status=\"" + std::to_string(key.second) +
               "\"} " + std::to_string(count) + "\n";
    out += "# HELP vestro_request_duration_seconds Time from the request read to the answer made, by route.\n"
           "# TYPE vestro_request_duration_seconds histogram\n";
    for (const auto& [route, histogram] : durations_) {
        std::string name = "vestro_request_duration_seconds";
        for (std::size_t i = 0; i < bucketBounds.size(); ++i)
            out += name + "_bucket{route=" + label(route) + ",le=\"" + number(bucketBounds[i]) + "\"} " +
                   std::to_string(histogram.buckets[i]) + "\n";
        // The count doubles as the +Inf bucket, because every duration falls under it; that is why
        // no such bucket is stored.
        out += name + "_bucket{route=" + label(route) + ",le=\"+Inf\"} " + std::to_string(histogram.count) +
               "\n";
        out += name + "_sum{route=" + label(route) + "} " + number(histogram.sumSeconds) + "\n";
        out += name + "_count{route=" + label(route) + "} " + std::to_string(histogram.count) + "\n";
    }
    return out;
}

} // namespace backend
