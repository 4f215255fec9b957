// The health check and the metrics a scraper reads: counts per route and status, and histograms.

#include "fixture_data.h"
#include "tests/support/backend_process.h"

#include <gtest/gtest.h>

#include <sstream>

namespace backend::test {
namespace {

// The value of the metrics line that starts with `series` (name and labels), or -1.
double valueOf(const std::string& metrics, const std::string& series) {
    std::istringstream in(metrics);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(series + " ", 0) == 0) return std::stod(line.substr(series.size() + 1));
    return -1;
}

TEST(HealthAndMetrics, CountEveryAnswerByRouteAndStatus) {
    TempDir data;
    writeFixtureData(data);
    // Faults are counted like any answer, but never reach the server's own endpoints.
    auto config = data.write("faults.toml", "[[fault]]\npath = \"/api/categories\"\nstatus = 503\n"
                                            "[[fault]]\npath = \"/_*\"\nstatus = 503\n");
    BackendProcess server({"--data", data.path().string(), "--config", config.string()});
    auto client = server.client();
    auto health = client.Get("/_health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_EQ(health->body, "ok\n");

    for (const char* target : {"/api/products?limit=2", "/api/products?limit=x", "/api/products?limit=1",
                               "/api/categories", "/nowhere"})
        ASSERT_TRUE(client.Get(target)) << target;
    auto res = client.Get("/_metrics");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    const std::string& metrics = res->body;
    const std::pair<std::string, double> expected[] = {
        {R"(vestro_requests_total{route="GET /api/products",status="200"})", 2},
        {R"(vestro_requests_total{route="GET /api/products",status="400"})", 1},
        {R"(vestro_requests_total{route="GET /api/categories",status="503"})", 1},
        {R"(vestro_requests_total{route="GET .*",status="404"})", 1},
        {R"(vestro_requests_total{route="GET /_health",status="200"})", 1},
        {R"(vestro_request_duration_seconds_count{route="GET /api/products"})", 3},
        {R"(vestro_request_duration_seconds_bucket{route="GET /api/products",le="+Inf"})", 3},
    };
    for (const auto& [series, value] : expected)
        EXPECT_EQ(valueOf(metrics, series), value) << series << "\n" << metrics;

    // Buckets count the requests at or under their bound, so they never shrink from one to the next.
    double previous = 0;
    for (const char* bound : {"0.001", "0.005", "0.01", "0.05", "0.1", "0.5", "1", "5", "+Inf"}) {
        double count = valueOf(
            metrics, std::string(R"(vestro_request_duration_seconds_bucket{route="GET /api/products",le=")") +
                         bound + "\"}");
        EXPECT_GE(count, previous) << bound << "\n" << metrics;
        previous = count;
    }
    EXPECT_EQ(previous, 3);
}

} // namespace
} // namespace backend::test
