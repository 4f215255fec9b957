// What a screenshot costs the frame that takes it: frames of a 1080 × 1920 headless screen with the
// recorder in the scene, with and without a screenshot (read-back at the end of the frame, the copy
// handed to the gallery, PNG encoding and writing on the gallery's thread). The goal: the frame
// with the screenshot at most 2 ms longer.

#include "app/host/host.h"
#include "capture/record_screen_video.h"
#include "engine/core/scene_file.h"
#include "engine/render/render_system.h"
#include "platform/gallery.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace {

std::filesystem::path scratch() {
    return std::filesystem::temp_directory_path() / ("vestro-bench-screenshot-" + std::to_string(::getpid()));
}

void ScreenshotFrame(benchmark::State& state) {
    const bool shoot = state.range(0) != 0;
    vestro::Host host;
    auto& rt = host.runtime();
    rt.app().screenWidth = 1080;
    rt.app().screenHeight = 1920;
    rt.clock().useFixedFrameTime(1.0f / 30);
    auto gallery = std::make_shared<engine::FolderGallery>((scratch() / "Pictures").string(),
                                                           (scratch() / "Videos").string());
    engine::installGallery(rt, gallery);
    engine::installRender(rt, {engine::RenderSurface::Headless, {1080, 1920}});
    rt.activateScene(engine::SceneFile::fromJson(rt, engine::Json::parse(R"({"name": "b", "objects": [
        {"name": "Camera", "components": [{"type": "Camera", "clearFlags": "color"}]},
        {"name": "Recorder", "components": [{"type": "RecordScreenVideo", "_Camera": "Camera"}]}]})"),
                                                 "bench"));
    rt.frames(3);
    auto* recorder = rt.find("Recorder")->getComponent<RecordScreenVideo>();
    std::vector<double> times;
    for (auto _ : state) {
        auto before = std::chrono::steady_clock::now();
        if (shoot) recorder->taken();
        rt.frame();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
        state.PauseTiming();
        gallery->wait(); // the next frame starts with the saving done, as frames a second apart would
        rt.frame();
        state.ResumeTiming();
    }
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    std::filesystem::remove_all(scratch());
}

} // namespace

BENCHMARK(ScreenshotFrame)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
