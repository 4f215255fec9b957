// Load on replicas behind Debian's nginx, all on loopback, with 1, 2 and 4 vestro-backend processes:
// the product page and the signed-URL answer measured by wrk (each row one run of VESTRO_WRK_SECONDS,
// default 3; wrk's requests per second and latency percentiles), and 50 phones that find 50 prints at
// once, each asking for its bundle's address and downloading it (every answer checked against its print).
//
// The Pinned rows measure the replicas rather than the machine: each replica gets one core of its
// own, nginx and wrk other cores of theirs (taskset-style affinity, inherited by every thread they
// start), so that 1, 2 and 4 replicas are compared on the same per-replica budget while the rest of a
// shared machine keeps off those cores as far as the scheduler lets it.

#include "tests/server/fixture_data.h"
#include "tests/server/nginx_balancer.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <sched.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <optional>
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
    double requests = 0; ///< answered in the whole run
    double p50 = 0, p99 = 0;
    long errors = 0; ///< non-2xx answers and socket errors
    std::string output;
};

// The cores this process may use, in order.
std::vector<int> usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cores;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return cores;
    for (int core = 0; core < CPU_SETSIZE; ++core)
        if (CPU_ISSET(core, &set)) cores.push_back(core);
    return cores;
}

std::string coreList(const std::vector<int>& cores) {
    std::string list;
    for (int core : cores)
        list += (list.empty() ? "" : ",") + std::to_string(core);
    return list;
}

// Runs `start` with the calling thread bound to the cores, so that the process it starts stays on
// them with all its threads; the thread's own binding comes back afterwards.
template <typename Start> auto onCores(const std::vector<int>& cores, Start start) {
    cpu_set_t before, pinned;
    sched_getaffinity(0, sizeof before, &before);
    CPU_ZERO(&pinned);
    for (int core : cores)
        CPU_SET(core, &pinned);
    if (!cores.empty()) sched_setaffinity(0, sizeof pinned, &pinned);
    auto started = start();
    sched_setaffinity(0, sizeof before, &before);
    return started;
}

// CPU seconds a process has used so far, all its threads (user and system).
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(stat.substr(stat.rfind(')') + 2)); // the name may hold spaces
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field); // utime, stime
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The same for a process and its children (nginx's master and workers).
double familyCpuSeconds(pid_t parent) {
    double seconds = cpuSeconds(parent);
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        std::istringstream fields(stat.substr(std::min(stat.size(), stat.rfind(')') + 2)));
        std::string state, ppid;
        if (fields >> state >> ppid && ppid == std::to_string(parent)) seconds += cpuSeconds(std::stoi(name));
    }
    return seconds;
}

// CPU seconds of the children this process has waited for (wrk, once it ended).
double waitedChildrenCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Where each part of a pinned run goes: one core per replica, then nginx's, then wrk's.
struct CoreLayout {
    std::vector<std::vector<int>> replicas;
    std::vector<int> balancer, load;
};

constexpr int kPinnedReplicas = 4, kBalancerCores = 3, kLoadCores = 3;

// Replica i on cores [i·each, (i+1)·each) of the first kPinnedReplicas, then nginx's, then wrk's.
std::optional<CoreLayout> pinnedLayout(int replicas, int each) {
    const std::vector<int> cores = usableCores();
    if (cores.size() < static_cast<std::size_t>(kPinnedReplicas + kBalancerCores + kLoadCores)) return std::nullopt;
    CoreLayout layout;
    for (int i = 0; i < replicas; ++i)
        layout.replicas.emplace_back(cores.begin() + i * each, cores.begin() + (i + 1) * each);
    layout.balancer.assign(cores.begin() + kPinnedReplicas, cores.begin() + kPinnedReplicas + kBalancerCores);
    layout.load.assign(cores.begin() + kPinnedReplicas + kBalancerCores,
                       cores.begin() + kPinnedReplicas + kBalancerCores + kLoadCores);
    return layout;
}

WrkResult runWrk(const std::string& url, const std::string& script, int seconds,
                 const std::vector<int>& cores = {}) {
    std::string threads = cores.empty() ? "4" : std::to_string(cores.size());
    std::string command = (cores.empty() ? "" : "taskset -c " + coreList(cores) + " ") + "wrk -t" + threads +
                          " -c64 -d" + std::to_string(seconds) + "s --latency" +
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
    if (std::regex_search(result.output, match, std::regex(R"((\d+) requests in)")))
        result.requests = std::stod(match[1]);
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

// Replicas sharing one data folder (with 50 small bundles) behind nginx; with a layout, each part on
// its own cores.
struct Cluster {
    explicit Cluster(int count, const std::optional<CoreLayout>& layout = std::nullopt) {
        writeFixtureData(data);
        for (int print = 0; print < phones; ++print)
            data.write("bundles/" + bundleOf(print), "content of " + bundleOf(print) + std::string(2000, '.'));
        auto settings = data.write("replica.toml", "trusted_proxies = [\"127.0.0.1\"]\n");
        std::vector<int> ports;
        for (int i = 0; i < count; ++i) {
            replicas.push_back(onCores(layout ? layout->replicas[i] : std::vector<int>{}, [&] {
                return std::make_unique<BackendProcess>(
                    std::vector<std::string>{"--data", data.path().string(), "--config", settings.string()},
                    Env{{"VESTRO_ACCESS_KEY", accessKey}, {"VESTRO_SIGNING_SECRET", "bench-shared-secret"}});
            }));
            ports.push_back(replicas.back()->port());
        }
        balancer = onCores(layout ? layout->balancer : std::vector<int>{}, [&] {
            return std::make_unique<NginxBalancer>(ports, layout ? kBalancerCores : 2);
        });
    }
    TempDir data;
    std::vector<std::unique_ptr<BackendProcess>> replicas;
    std::unique_ptr<NginxBalancer> balancer;
};

// coresEach: 0 leaves every part free to run anywhere; else each replica gets that many cores of its own.
void loadTest(benchmark::State& state, const std::string& target, bool signedUrl, int coresEach = 0) {
    const int count = static_cast<int>(state.range(0));
    const bool pinned = coresEach > 0;
    const std::optional<CoreLayout> layout = pinned ? pinnedLayout(count, coresEach) : std::nullopt;
    if (pinned && !layout)
        return state.SkipWithError(("needs " + std::to_string(kPinnedReplicas + kBalancerCores + kLoadCores) +
                                    " usable cores, has " + std::to_string(usableCores().size()))
                                       .c_str());
    Cluster cluster(count, layout);
    TempDir& data = cluster.data;
    NginxBalancer& balancer = *cluster.balancer;
    if (!balancer.skipReason().empty()) return state.SkipWithError(balancer.skipReason().c_str());
    std::string script;
    if (signedUrl)
        script = data.write("post.lua", "wrk.method = \"POST\"\nwrk.body = \"key=" + accessKey +
                                            "&app=Vestro&version=V2&device=android&filepath=sample_bundle\"\n"
                                            "wrk.headers[\"Content-Type\"] = \"application/x-www-form-urlencoded\"\n")
                     .string();
    const auto replicaCpu = [&cluster] {
        double seconds = 0;
        for (const auto& replica : cluster.replicas)
            seconds += cpuSeconds(replica->pid());
        return seconds;
    };
    for (auto _ : state) {
        const double cpuBefore = replicaCpu();
        const double balancerBefore = familyCpuSeconds(balancer.pid()), wrkBefore = waitedChildrenCpuSeconds();
        auto start = std::chrono::steady_clock::now();
        WrkResult result = runWrk(balancer.url() + target, script, wrkSeconds(), layout ? layout->load : std::vector<int>{});
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (result.requestsPerSecond == 0) return state.SkipWithError(("wrk gave no figure: " + result.output).c_str());
        state.counters["requests_per_s"] = result.requestsPerSecond;
        state.counters["p50_ms"] = result.p50;
        state.counters["p99_ms"] = result.p99;
        state.counters["errors"] = static_cast<double>(result.errors);
        state.counters["per_replica_per_s"] = result.requestsPerSecond / count;
        // Answers per CPU second the replicas spent: flat from 1 to 4 replicas means they share no
        // bottleneck, so N replicas with a core each answer N times one, whatever else the machine runs.
        const double cpu = replicaCpu() - cpuBefore;
        state.counters["replica_cpu_s"] = cpu;
        state.counters["per_replica_cpu_s"] = cpu > 0 ? result.requests / cpu : 0;
        state.counters["nginx_cpu_s"] = familyCpuSeconds(balancer.pid()) - balancerBefore;
        state.counters["wrk_cpu_s"] = waitedChildrenCpuSeconds() - wrkBefore;
    }
}

void BM_ProductPage(benchmark::State& state) {
    loadTest(state, "api/productDetail/12", false);
}
void BM_SignedUrlAnswer(benchmark::State& state) {
    loadTest(state, "api/v2/getFileSignedUrl", true);
}
void BM_ProductPagePinned(benchmark::State& state) {
    loadTest(state, "api/productDetail/12", false, 1);
}
// One replica with four cores of its own: what one replica answers on 4 cores.
void BM_ProductPageOnFourCores(benchmark::State& state) {
    loadTest(state, "api/productDetail/12", false, kPinnedReplicas);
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
BENCHMARK(BM_ProductPagePinned)->Arg(1)->Arg(2)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
BENCHMARK(BM_ProductPageOnFourCores)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
