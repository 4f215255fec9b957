// Bundle downloads from the real vestro-backend on loopback while a frame loop runs, the way the app
// fetches them (signed address, WebRequest, one WebClient::poll per frame), against curl --parallel
// on the same addresses, with and without a CPU-bound load beside them.
//
// Rows: downloads:1 is one 50 MiB bundle, downloads:50 is 50 bundles of 1 MiB at once; load:1 runs
// one spinning thread per core this process may use; frame_us is the frame period (16667: 60 Hz).
// Counters:
//   bytes_per_second   from the request's start to the first frame that sees every download done
//   curl_ms            curl --parallel's time for the same bundles (its slowest transfer's time_total)
//   vs_curl            curl's time over ours (1.0: as fast as curl)
//   first_vs_curl      the same for the first iteration alone, whose bodies land in fresh memory
//   later_vs_curl      the same for the later iterations, which reuse the buffers that the earlier
//                      downloads gave back (as the app's later downloads do)
//   vs_curl_in_frames  curl's time rounded up to whole frames, over ours: a frame loop sees a
//                      download end at a frame at the earliest, so at 60 Hz this is the fair one
//   max_poll_us        the longest any frame spent in the download work (the frame stall)
//   p99_poll_us        the 99th percentile of it over all frames
//   max_poll_cpu_us    the longest the main thread computed in it (without the time it was preempted)
//   fresh_memory_ms    what filling 50 MiB of fresh memory costs here, in pieces as a download does
//                      (curl writes to /dev/null; the app must keep every byte)
// For figures that mean something on a shared machine, pin it: taskset -c 0-3 bench_download_frames

#include "bench/support/stats.h"
#include "engine/web/web_client.h"
#include "engine/web/web_request.h"
#include "tests/support/backend_process.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <thread>
#include <tuple>

using namespace engine;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr const char* kAccessKey = "_bench_download_frames";

// One back end for every row, serving 1 × 50 MiB and 50 × 1 MiB bundles.
struct Server {
    Server() {
        dir.write("catalogue.json", R"({"brands": [], "categories": [], "products": []})");
        fs::create_directories(dir.path() / "bundles");
        std::ofstream(dir.path() / "bundles" / "big", std::ios::binary) << std::string(50u << 20, 'b');
        for (int i = 0; i < 50; ++i)
            std::ofstream(dir.path() / "bundles" / ("small" + std::to_string(i)), std::ios::binary)
                << std::string(1u << 20, 's');
        process = std::make_unique<backend::test::BackendProcess>(
            std::vector<std::string>{"--data", dir.path().string(), "--port", "0"},
            backend::test::Env{{"VESTRO_ACCESS_KEY", kAccessKey}});
    }

    // Fresh signed addresses for the bundles of a row, from the signed-URL service.
    std::vector<std::string> addresses(int downloads) {
        nlohmann::json names = nlohmann::json::array();
        for (int i = 0; i < downloads; ++i)
            names.push_back(downloads == 1 ? "big" : "small" + std::to_string(i));
        auto answer = process->client().Post(
            "/api/v2/getFileSignedUrl",
            std::string("key=") + kAccessKey + "&filepath=" + httplib::detail::encode_query_param(names.dump()),
            "application/x-www-form-urlencoded");
        std::vector<std::string> urls;
        if (!answer || answer->status != 200) {
            std::fprintf(stderr, "signed-URL service: %s\n", answer ? answer->body.c_str() : "no answer");
            return urls;
        }
        const auto json = nlohmann::json::parse(answer->body, nullptr, false);
        for (const auto& item : json.is_object() ? json["data"] : nlohmann::json::array())
            urls.push_back(item["url"]);
        return urls;
    }

    backend::test::TempDir dir;
    std::unique_ptr<backend::test::BackendProcess> process;
};

Server& server() {
    static Server s; // stopped, and its 100 MiB data folder removed, when the process ends
    return s;
}

int usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

// Spinning threads, one per usable core, for the rows with load: what a busy phone or a busy
// build machine does to the frame loop and the transfers.
class CpuLoad {
  public:
    explicit CpuLoad(bool on) {
        for (int i = 0; on && i < usableCores(); ++i)
            threads_.emplace_back([this] {
                volatile std::uint64_t x = 0;
                while (!stop_.load(std::memory_order_relaxed))
                    x = x * 6364136223846793005u + 1;
            });
    }
    ~CpuLoad() {
        stop_ = true;
        for (auto& t : threads_)
            t.join();
    }

  private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// curl's time for all transfers of a row: the slowest transfer's time_total (they start together).
double curlParallel(const std::vector<std::string>& urls) {
    std::string command = "curl -s --parallel --parallel-immediate --parallel-max 50";
    for (const auto& url : urls)
        command += " -o /dev/null -w '%{time_total}\\n' '" + url + "'";
    std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return -1;
    if (urls.empty()) return -1;
    double slowest = 0, seconds = 0;
    int read = 0;
    while (std::fscanf(pipe, "%lf", &seconds) == 1) {
        slowest = std::max(slowest, seconds);
        ++read;
    }
    return ::pclose(pipe) == 0 && read == static_cast<int>(urls.size()) ? slowest : -1;
}

double threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Milliseconds to fill 50 MiB of newly allocated memory 128 KiB at a time, the body's share of a
// download that curl, writing to /dev/null, never pays.
double freshMemoryMillis() {
    const std::vector<std::uint8_t> piece(128u << 10, 'p');
    const auto start = Clock::now();
    std::vector<std::uint8_t> body;
    body.reserve(50u << 20);
    while (body.size() < 50u << 20)
        body.insert(body.end(), piece.begin(), piece.end());
    benchmark::DoNotOptimize(body.data());
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct FrameTimes {
    std::vector<double> pollMicros;    ///< wall time of each frame's download work
    std::vector<double> pollCpuMicros; ///< the main thread's CPU time in it (wall minus preemption)
    double seconds = 0;
    bool failed = false;
};

// Starts the downloads, then runs frames of the given period until all are done; each frame's
// download work is the poll plus reading every request's progress, as the progress rows do.
FrameTimes downloadInFrames(const std::vector<std::string>& urls, std::chrono::microseconds frame) {
    FrameTimes times;
    times.failed = urls.empty();
    WebClient client;
    WebClient::setCurrent(&client);
    const auto start = Clock::now();
    std::vector<WebRequest> requests;
    for (const auto& url : urls)
        requests.push_back(WebRequest::get(url));
    float progress = 0;
    for (auto next = start;;) {
        const auto before = Clock::now();
        const double cpuBefore = threadCpuMicros();
        client.poll();
        bool done = true;
        for (const auto& r : requests) {
            progress += r.progress();
            done = done && r.isDone();
        }
        const auto after = Clock::now();
        times.pollCpuMicros.push_back(threadCpuMicros() - cpuBefore);
        times.pollMicros.push_back(std::chrono::duration<double, std::micro>(after - before).count());
        if (done) break;
        next += frame;
        std::this_thread::sleep_until(next);
    }
    times.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    benchmark::DoNotOptimize(progress);
    for (const auto& r : requests)
        times.failed = times.failed || r.failed() || r.bytes().size() * urls.size() != 50u << 20;
    WebClient::setCurrent(nullptr);
    return times;
}

// Each iteration runs curl, then ours, on fresh addresses of the same bundles, so that the load of
// the moment weighs on both alike.
void BM_DownloadInFrames(benchmark::State& state) {
    const int downloads = static_cast<int>(state.range(0));
    const auto frame = std::chrono::microseconds(state.range(2));
    CpuLoad load(state.range(1) != 0);
    std::vector<double> polls, cpu;
    double ours = 0, curl = 0, memory = 0, curlInFrames = 0, firstOurs = 0, firstCurl = 0;
    const double period = std::chrono::duration<double>(frame).count();
    for (auto _ : state) {
        memory += freshMemoryMillis();
        const double curlTime = curlParallel(server().addresses(downloads));
        FrameTimes times = downloadInFrames(server().addresses(downloads), frame);
        if (curlTime < 0) return state.SkipWithError("curl failed");
        if (times.failed) return state.SkipWithError("a download failed or no address came");
        state.SetIterationTime(times.seconds);
        if (ours == 0) std::tie(firstOurs, firstCurl) = std::pair(times.seconds, curlTime);
        ours += times.seconds;
        curl += curlTime;
        curlInFrames += std::ceil(curlTime / period) * period;
        polls.insert(polls.end(), times.pollMicros.begin(), times.pollMicros.end());
        cpu.insert(cpu.end(), times.pollCpuMicros.begin(), times.pollCpuMicros.end());
    }
    std::sort(polls.begin(), polls.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["max_poll_us"] = polls.back();
    state.counters["p99_poll_us"] = bench::percentile(polls, 0.99);
    state.counters["max_poll_cpu_us"] = cpu.back();
    state.counters["frames"] = static_cast<double>(polls.size()) / static_cast<double>(state.iterations());
    state.counters["curl_ms"] = 1000 * curl / static_cast<double>(state.iterations());
    state.counters["vs_curl"] = curl / ours;
    state.counters["first_vs_curl"] = firstCurl / firstOurs;
    state.counters["later_vs_curl"] = (curl - firstCurl) / (ours - firstOurs);
    state.counters["vs_curl_in_frames"] = curlInFrames / ours;
    state.counters["fresh_memory_ms"] = memory / static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * (50ll << 20));
}

BENCHMARK(BM_DownloadInFrames)
    ->ArgNames({"downloads", "load", "frame_us"})
    ->ArgsProduct({{1, 50}, {0, 1}, {1000, 16667}})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
