// One page of ten products, from openMenu(1) to the last thumbnail:
//   BM_WarmPage  every answer and thumbnail already cached (goal: within 2 frames, under 10 ms)
//   BM_ColdPage  empty cache against the reference back end on loopback (4 + 10 requests)
// Counters: frames run until the last thumbnail shows, and catalogue requests the server saw.

#include "catalogue_world.h"

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "server/backend.h"

#include <benchmark/benchmark.h>

#include <thread>

namespace {

/// The reference back end on the demo catalogue, serving from a thread of its own.
class DemoBackend {
  public:
    DemoBackend() {
        backend::ServerConfig config;
        config.dataDir = std::string(VESTRO_SOURCE_DIR) + "/demo/backend";
        backend::Secrets secrets;
        secrets.signingSecret = "bench";
        server_ = std::make_unique<backend::Backend>(config, secrets);
        server_->bind();
        thread_ = std::thread([this] { server_->run(); });
    }
    ~DemoBackend() {
        server_->stop();
        thread_.join();
    }
    std::string url() const { return server_->baseUrl(); }

  private:
    std::unique_ptr<backend::Backend> server_;
    std::thread thread_;
};

bool pageShown(catalogue_test::CatalogueWorld& w) {
    for (int i = 0; i < 10; ++i)
        if (!w.tileHasPicture(i)) return false;
    return true;
}

/// Catalogue requests (answers and pictures) among the back end's log lines.
int requestsIn(const engine::LogCapture& log) {
    int n = 0;
    for (const auto& line : log.lines())
        if (line.find(" GET /api/") != std::string::npos || line.find(" GET /pictures/") != std::string::npos)
            ++n;
    return n;
}

/// Frames from openMenu(1) until all ten tiles show their thumbnails.
int loadPage(catalogue_test::CatalogueWorld& w) {
    w.md().openMenu(1);
    int frames = 0;
    while (!pageShown(w) && frames < 100000) {
        w.rt().frame();
        ++frames;
        if (frames > 2) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return frames;
}

void BM_WarmPage(benchmark::State& state) {
    engine::Log::setStdout(false);
    DemoBackend server;
    catalogue_test::CatalogueWorld w;
    w.loadScene();
    w.deploy(server.url());
    loadPage(w);
    w.settle();
    engine::LogCapture log;
    int frames = 0;
    for (auto _ : state)
        frames = loadPage(w);
    state.counters["frames"] = frames;
    state.counters["requests"] = requestsIn(log);
    engine::Log::setStdout(true);
}
BENCHMARK(BM_WarmPage)->Unit(benchmark::kMillisecond);

void BM_ColdPage(benchmark::State& state) {
    engine::Log::setStdout(false);
    DemoBackend server;
    int frames = 0;
    int requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<catalogue_test::CatalogueWorld>();
        w->loadScene();
        w->deploy(server.url());
        engine::LogCapture log;
        state.ResumeTiming();
        frames = loadPage(*w);
        state.PauseTiming();
        requests = requestsIn(log);
        w.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["requests"] = requests;
    engine::Log::setStdout(true);
}
BENCHMARK(BM_ColdPage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
BENCHMARK_MAIN();
