// Downloads over loopback through WebRequest against the curl command line on the same URL, and
// small file:// reads as an awaiting task sees them (polls spent until isDone()).
//
// Compare bytes_per_second of BM_WebRequestDownload and BM_CurlCommandLine for the same size:
// both are timed from the start of the request to the last byte (curl's own time_total, so its
// process start-up is not counted against it).

#include "engine/web/web_client.h"
#include "engine/web/web_request.h"
#include "tests/engine/web/local_server.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

LocalServer& downloadServer() {
    static LocalServer* server = [] {
        auto* s = new LocalServer;
        for (int mib : {1, 50}) {
            auto body = std::make_shared<std::string>(static_cast<std::size_t>(mib) << 20, 'v');
            s->http.Get("/bundle" + std::to_string(mib),
                        [body](const httplib::Request&, httplib::Response& res) {
                            res.set_content(*body, "application/octet-stream");
                        });
        }
        s->start();
        return s;
    }();
    return *server;
}

std::string downloadUrl(int mib) {
    return downloadServer().url("/bundle" + std::to_string(mib));
}

// Polls back to back: the layer's own cost on top of curl, with nothing else in the frame.
void BM_WebRequestDownload(benchmark::State& state) {
    const int mib = static_cast<int>(state.range(0));
    const std::string url = downloadUrl(mib);
    std::int64_t polls = 0;
    for (auto _ : state) {
        WebClient client;
        WebClient::setCurrent(&client);
        const auto start = Clock::now();
        WebRequest r = WebRequest::get(url);
        while (!r.isDone()) {
            client.poll();
            ++polls;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (r.failed() || r.bytes().size() != static_cast<std::size_t>(mib) << 20)
            state.SkipWithError("download failed");
        WebClient::setCurrent(nullptr);
    }
    state.SetBytesProcessed(state.iterations() * (static_cast<std::int64_t>(mib) << 20));
    state.counters["polls"] =
        benchmark::Counter(static_cast<double>(polls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WebRequestDownload)->Arg(1)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// One poll per 60 Hz frame, as the player runs: how many frames a download spans.
void BM_WebRequestDownloadAt60Fps(benchmark::State& state) {
    const int mib = static_cast<int>(state.range(0));
    const std::string url = downloadUrl(mib);
    const auto frame = std::chrono::microseconds(16667);
    std::int64_t frames = 0;
    for (auto _ : state) {
        WebClient client;
        WebClient::setCurrent(&client);
        const auto start = Clock::now();
        WebRequest r = WebRequest::get(url);
        for (auto next = start; !r.isDone();) {
            client.poll();
            ++frames;
            next += frame;
            std::this_thread::sleep_until(next);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (r.failed()) state.SkipWithError("download failed");
        WebClient::setCurrent(nullptr);
    }
    state.SetBytesProcessed(state.iterations() * (static_cast<std::int64_t>(mib) << 20));
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WebRequestDownloadAt60Fps)
    ->Arg(1)
    ->Arg(50)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

void BM_CurlCommandLine(benchmark::State& state) {
    const int mib = static_cast<int>(state.range(0));
    const std::string command = "curl -s -o /dev/null -w '%{time_total}' '" + downloadUrl(mib) + "'";
    for (auto _ : state) {
        std::FILE* pipe = ::popen(command.c_str(), "r");
        double seconds = 0;
        const bool read = pipe && std::fscanf(pipe, "%lf", &seconds) == 1;
        const int status = pipe ? ::pclose(pipe) : -1;
        if (!read || status != 0) {
            state.SkipWithError("curl failed");
            break;
        }
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(state.iterations() * (static_cast<std::int64_t>(mib) << 20));
}
BENCHMARK(BM_CurlCommandLine)->Arg(1)->Arg(50)->UseManualTime()->Unit(benchmark::kMillisecond);

// 200 small catalogue-sized files; each iteration is one awaited read. "polls" is what an awaiting
// task would spend in frames (0: the read is complete when the request is created).
void BM_SmallFileReads(benchmark::State& state) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("vestro-bench-web-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> urls;
    for (int i = 0; i < 200; ++i) {
        const auto path = dir / ("AllData" + std::to_string(i) + "catb1.txt");
        std::ofstream(path) << std::string(2000, 'a' + i % 26);
        urls.push_back("file://" + path.string());
    }
    WebClient client;
    WebClient::setCurrent(&client);
    std::int64_t polls = 0;
    std::size_t next = 0;
    for (auto _ : state) {
        WebRequest r = WebRequest::get(urls[next]);
        next = (next + 1) % urls.size();
        while (!r.isDone()) {
            client.poll();
            ++polls;
        }
        benchmark::DoNotOptimize(r.bytes().data());
        if (r.failed()) state.SkipWithError("read failed");
    }
    state.counters["polls"] =
        benchmark::Counter(static_cast<double>(polls), benchmark::Counter::kAvgIterations);
    WebClient::setCurrent(nullptr);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SmallFileReads)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SmallFileReads)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
