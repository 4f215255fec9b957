// From target-found to content placed, for a 5 MiB bundle served by vestro-backend over loopback:
// cold (signed address, download, cache write, load) and warm (signed address, load from the cache).
// Frames run 1 ms apart; "frames" counts them from the found event to the content's copy under the
// target and "framesAfterAnswer" from the frame the signed-URL answer arrived in. The downloader
// removes itself 0.1 s later, which is not counted.

#include "content/check_available_assets.h"
#include "engine/core/log.h"
#include "tests/content/content_world.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace content::test;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSiren = "Siren_Wagon_Frenzy_Unlocked";
constexpr std::size_t kBundleBytes = 5u << 20;

struct Fixture {
    backend::test::TempDir scratch;
    Backend server;
    Fixture() {
        server.putBundle("siren_wagon_frenzy",
                         packBundle(scratch.path(), "Siren_Wagon_Frenzy", kBundleBytes));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void measure(benchmark::State& state, bool warm) {
    auto& f = fixture();
    double frames = 0, afterAnswer = 0;
    for (auto _ : state) {
        backend::test::TempDir home;
        if (warm) { // one run fills the cache
            App first(home, f.server, {kSiren});
            first.found(kSiren);
            first.runUntil([&] { return first.placed(kSiren); }, std::chrono::seconds(30));
        }
        App app(home, f.server, {kSiren});
        auto* check = app.target(kSiren).getComponent<checkAvailableAssets>();
        app.found(kSiren);
        int n = 0, answerFrame = -1;
        auto start = std::chrono::steady_clock::now();
        auto contentThere = [&] { return app.target(kSiren).child(0)->childCount() > 0; };
        while (!contentThere()) {
            app.frame();
            ++n;
            if (answerFrame < 0 && !check->dateModified.empty()) answerFrame = n;
            if (n > 100000) {
                state.SkipWithError("content was not placed");
                return;
            }
            if (!contentThere()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed);
        frames += n;
        afterAnswer += n - answerFrame;
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["framesAfterAnswer"] = benchmark::Counter(afterAnswer, benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBundleBytes));
}

void BM_FoundToPlacedCold(benchmark::State& state) {
    measure(state, false);
}
void BM_FoundToPlacedWarm(benchmark::State& state) {
    measure(state, true);
}

BENCHMARK(BM_FoundToPlacedCold)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FoundToPlacedWarm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    engine::Log::setStdout(false); // the road logs every step; the figures are what matters here
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
