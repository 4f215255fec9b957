// Load on replicas behind Debian's nginx, all on loopback, with 1, 2 and 4 vestro-backend processes:
// the product page and the signed-URL answer measured by wrk (each row one run of VESTRO_WRK_SECONDS,
// default 3; wrk's requests per second and latency percentiles), and 50 phones that find 50 prints at
// once, each asking for its bundle's address and downloading it (every answer checked against its print).

#include "tests/server/fixture_data.h"
#include "tests/server/nginx_balancer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <thread>

namespace {

using namespace backend::test;

int wrkSeconds() {
    const char* value = std::getenv("VESTRO_WRK_SECONDS");
    return value && std::atoi(value) > 0 ? std::atoi(value) : 3;
}

// "1.23ms", "850.00us", "1.01s" in milliseconds.
double millis(const std::string& text) {
    double value = std::stod(text);
    if (text.find("us") != std::string::npos) return value / 1000;
    if (text.find("ms") != std::string::npos) return value;
    return value * 1000;
}

struct WrkResult {
    double requestsPerSecond = 0;
    double p50 = 0, p99 = 0;
    long errors = 0; ///< non-2xx answers and socket errors
    std::string output;
};

WrkResult runWrk(const std::string& url, const std::string& script, int seconds) {
    std::string command = "wrk -t4 -c64 -d" + std::to_string(seconds) + "s --latency" +
                          (script.empty() ? "" : " -s " + script) + " " + url + " 2>&1";
    WrkResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        result.output += buffer;
    pclose(pipe);
    std::smatch match;
    if (std::regex_search(result.output, match, std::regex(R"(Requests/sec:\s+([0-9.]+))")))
        result.requestsPerSecond = std::stod(match[1]);
    if (std::regex_search(result.output, match, std::regex(R"(\n\s+50%\s+([0-9.]+[a-z]+))")))
        result.p50 = millis(match[1]);
    if (std::regex_search(result.output, match, std::regex(R"(\n\s+99%\s+([0-9.]+[a-z]+))")))
        result.p99 = millis(match[1]);
    if (std::regex_search(result.output, match, std::regex(R"(Non-2xx or 3xx responses:\s+(\d+))")))
        result.errors += std::stol(match[1]);
    if (std::regex_search(result.output, match,
                          std::regex(R"(Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+))")))
        for (int i = 1; i <= 4; ++i)
            result.errors += std::stol(match[i]);
    return result;
}

const std::string accessKey = "_benchreplicas0123456789abcdef01";

constexpr int phones = 50;

std::string bundleOf(int print) {
    return "print_" + std::to_string(print) + "_bundle";
}

// Replicas sharing one data folder (with 50 small bundles) behind nginx.
struct Cluster {
    explicit Cluster(int count) {
        writeFixtureData(data);
        for (int print = 0; print < phones; ++print)
            data.write("bundles/" + bundleOf(print), "content of " + bundleOf(print) + std::string(2000, '.'));
        auto settings = data.write("replica.toml", "trusted_proxies = [\"127.0.0.1\"]\n");
        std::vector<int> ports;
        for (int i = 0; i < count; ++i) {
            replicas.push_back(std::make_unique<BackendProcess>(
                std::vector<std::string>{"--data", data.path().string(), "--config", settings.string()},
                Env{{"VESTRO_ACCESS_KEY", accessKey}, {"VESTRO_SIGNING_SECRET", "bench-shared-secret"}}));
            ports.push_back(replicas.back()->port());
        }
        balancer = std::make_unique<NginxBalancer>(ports);
    }
    TempDir data;
    std::vector<std::unique_ptr<BackendProcess>> replicas;
    std::unique_ptr<NginxBalancer> balancer;
};

void loadTest(benchmark::State& state, const std::string& target, bool signedUrl) {
    Cluster cluster(static_cast<int>(state.range(0)));
    TempDir& data = cluster.data;
    NginxBalancer& balancer = *cluster.balancer;
    if (!balancer.skipReason().empty()) return state.SkipWithError(balancer.skipReason().c_str());
    std::string script;
    if (signedUrl)
        script = data.write("post.lua", "wrk.method = \"POST\"\nwrk.body = \"key=" + accessKey +
                                            "&app=Vestro&version=V2&device=android&filepath=sample_bundle\"\n"
                                            "wrk.headers[\"Content-Type\"] = \"application/x-www-form-urlencoded\"\n")
                     .string();
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        WrkResult result = runWrk(balancer.url() + target, script, wrkSeconds());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (result.requestsPerSecond == 0) return state.SkipWithError(("wrk gave no figure: " + result.output).c_str());
        state.counters["requests_per_s"] = result.requestsPerSecond;
        state.counters["p50_ms"] = result.p50;
        state.counters["p99_ms"] = result.p99;
        state.counters["errors"] = static_cast<double>(result.errors);
    }
}

void BM_ProductPage(benchmark::State& state) {
    loadTest(state, "api/productDetail/12", false);
}
void BM_SignedUrlAnswer(benchmark::State& state) {
    loadTest(state, "api/v2/getFileSignedUrl", true);
}

// One phone: the signed-URL answer for its print's bundle, then the bundle; false when either is not
// the one asked for.
bool findPrint(const NginxBalancer& balancer, int print) {
    auto client = balancer.client();
    auto answer = client.Post("/api/v2/getFileSignedUrl",
                              "key=" + accessKey + "&app=Vestro&version=V2&device=android&filepath=" + bundleOf(print),
                              "application/x-www-form-urlencoded");
    if (!answer || answer->status != 200) return false;
    auto json = nlohmann::json::parse(answer->body, nullptr, false);
    if (json.is_discarded() || json["data"][0]["metadata"]["Key"] != bundleOf(print)) return false;
    std::string url = json["data"][0]["url"];
    auto bundle = client.Get(url.substr(balancer.url().size() - 1));
    return bundle && bundle->status == 200 && bundle->body.rfind("content of " + bundleOf(print), 0) == 0;
}

void BM_FiftyPhonesFindTheirPrints(benchmark::State& state) {
    Cluster cluster(static_cast<int>(state.range(0)));
    if (!cluster.balancer->skipReason().empty()) return state.SkipWithError(cluster.balancer->skipReason().c_str());
    int wrong = 0;
    for (auto _ : state) {
        std::vector<char> ok(phones, 0);
        auto start = std::chrono::steady_clock::now();
        std::vector<std::thread> threads;
        for (int print = 0; print < phones; ++print)
            threads.emplace_back([&, print] { ok[print] = findPrint(*cluster.balancer, print); });
        for (auto& thread : threads)
            thread.join();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        wrong += static_cast<int>(std::count(ok.begin(), ok.end(), 0));
    }
    state.counters["unpaired_or_failed"] = wrong;
}

BENCHMARK(BM_FiftyPhonesFindTheirPrints)->Arg(1)->Arg(2)->Arg(4)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductPage)->Arg(1)->Arg(2)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_SignedUrlAnswer)->Arg(1)->Arg(2)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
