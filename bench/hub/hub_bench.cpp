// What the start-up sequence and the favourite toggle cost: building the main scene from its file
// (the part of the background load that happens at the end of a frame, plus the parse on the worker),
// and one toggle on a long favourites list.

#include "app/host/host.h"
#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "hub/favourites.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const std::string kMainScene = std::string(VESTRO_SOURCE_DIR) + "/app/data/scenes/vestro.scene.json";

void BM_ParseMainSceneFile(benchmark::State& state) {
    std::ifstream in(kMainScene);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string text = ss.str();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine::Json::parse(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseMainSceneFile)->Unit(benchmark::kMicrosecond);

void BM_BuildMainScene(benchmark::State& state) {
    engine::Log::setStdout(false);
    const auto folder = std::filesystem::temp_directory_path() / ("vestro-bench-hub-" + std::to_string(::getpid()));
    {
        // Every type the app registers, as the player builds the scene.
        vestro::Host host({.platform = engine::Platform::Android, .persistentFolder = folder.string()});
        engine::Runtime& rt = host.runtime();
        std::ifstream in(kMainScene);
        const auto doc = engine::Json::parse(in);
        for (auto _ : state) {
            auto scene = engine::SceneFile::fromJson(rt, doc, kMainScene,
                                                     std::string(VESTRO_SOURCE_DIR) + "/app/data/scenes");
            benchmark::DoNotOptimize(scene.get());
        }
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BuildMainScene)->Unit(benchmark::kMicrosecond);

void BM_ToggleFavouriteOnALongList(benchmark::State& state) {
    std::string text(hub::kFavouritesSentinel);
    for (int id = 0; id < state.range(0); ++id)
        text += "f" + std::to_string(id) + "t$#$";
    const std::string middle = std::to_string(state.range(0) / 2);
    for (auto _ : state) {
        auto off = hub::toggleFavourite(text, middle);
        auto on = hub::toggleFavourite(off.text, middle);
        benchmark::DoNotOptimize(on.text.data());
    }
}
BENCHMARK(BM_ToggleFavouriteOnALongList)->Arg(100)->Arg(10000);

} // namespace

BENCHMARK_MAIN();
