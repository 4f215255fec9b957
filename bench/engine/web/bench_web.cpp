// Downloads over loopback through WebRequest against the curl command line on the same URL,
// small file:// reads as an awaiting task sees them (polls spent until isDone()), and what texture
// requests (pictures over http and from files) cost the frames they run in.
//
// Compare bytes_per_second of BM_WebRequestDownload and BM_CurlCommandLine for the same size:
// both are timed from the start of the request to the last byte (curl's own time_total, so its
// process start-up is not counted against it).

#include "engine/image/image_codec.h"
#include "engine/web/web_client.h"
#include "engine/web/web_request.h"
#include "tests/engine/web/local_server.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <time.h>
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

// A 2048×2048 JPEG, a texture from the web or a big catalogue picture: gradients and fine detail.
const std::vector<std::uint8_t>& bigPicture() {
    static const std::vector<std::uint8_t> jpeg = [] {
        Texture2D picture(2048, 2048, PixelFormat::RGB24);
        for (int y = 0; y < 2048; ++y)
            for (int x = 0; x < 2048; ++x) {
                std::uint8_t* p = picture.at(x, y);
                p[0] = static_cast<std::uint8_t>(x / 8);
                p[1] = static_cast<std::uint8_t>(y / 8);
                p[2] = static_cast<std::uint8_t>((x * 7 + y * 13) % 251);
            }
        return encodeJpeg(picture, 90);
    }();
    return jpeg;
}

double threadCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Eight big pictures requested in one frame, over http (source:0) or from files (source:1), then
// 1 kHz frames until all are decoded. max_frame_us is the longest frame's work (the requests' start
// in the first, the poll in every one), max_frame_cpu_us the main thread's CPU time in it.
void BM_PicturesInFrames(benchmark::State& state) {
    const bool fromFiles = state.range(0) != 0;
    const auto& jpeg = bigPicture();
    static LocalServer* server = [] {
        auto* s = new LocalServer;
        s->http.Get("/picture", [](const httplib::Request&, httplib::Response& res) {
            const auto& bytes = bigPicture();
            res.set_content(std::string(bytes.begin(), bytes.end()), "image/jpeg");
        });
        s->start();
        return s;
    }();
    const auto dir =
        std::filesystem::temp_directory_path() / ("vestro-bench-pictures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::vector<std::string> urls;
    for (int i = 0; i < 8; ++i) {
        const auto path = dir / ("picture" + std::to_string(i) + ".jpg");
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(jpeg.data()),
                                                    static_cast<std::streamsize>(jpeg.size()));
        urls.push_back(fromFiles ? "file://" + path.string() : server->url("/picture"));
    }
    double maxWall = 0, maxCpu = 0;
    for (auto _ : state) {
        WebClient client;
        WebClient::setCurrent(&client);
        std::vector<WebRequest> requests;
        const auto start = Clock::now();
        for (bool first = true, done = false; !done; first = false) {
            const auto before = Clock::now();
            const double cpuBefore = threadCpuMicros();
            if (first)
                for (const auto& url : urls)
                    requests.push_back(WebRequest::getTexture(url));
            client.poll();
            done = std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r.isDone(); });
            maxCpu = std::max(maxCpu, threadCpuMicros() - cpuBefore);
            maxWall = std::max(maxWall, std::chrono::duration<double, std::micro>(Clock::now() - before).count());
            std::this_thread::sleep_until(before + std::chrono::milliseconds(1));
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        for (const auto& r : requests)
            if (!r.texture()) state.SkipWithError("a picture did not decode");
        WebClient::setCurrent(nullptr);
    }
    std::filesystem::remove_all(dir);
    state.counters["max_frame_us"] = maxWall;
    state.counters["max_frame_cpu_us"] = maxCpu;
}
BENCHMARK(BM_PicturesInFrames)
    ->ArgName("source")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
