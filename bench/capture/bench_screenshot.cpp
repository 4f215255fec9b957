// What a screenshot costs the frames around it: frames of a 1080 × 1920 headless screen with the
// recorder in the scene, with and without a screenshot (the read-back, the picture handed to the
// gallery, PNG encoding and writing on the gallery's thread). The goal: the frame with the
// screenshot at most 2 ms longer than one without.
//
// Counters (milliseconds, medians over the iterations): `shot_frame_ms`, the frame taken() is
// called in; `later_frame_ms`, the longest of the three frames after it (where the picture is taken
// out of the pixel buffer); `finished_frame_ms`, the same frame with its drawing waited for (a
// one-pixel read-back), which is what a frame costs when a display's buffer swap waits for it,
// as a window's does with software GL. `shot_cpu_ms` and `later_cpu_ms` are the same frames' main
// thread processor time (steadier than wall time on a shared machine).

#include "app/host/host.h"
#include "bench/support/stats.h"
#include "capture/record_screen_video.h"
#include "engine/core/scene_file.h"
#include "engine/render/render_system.h"
#include "platform/gallery.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <thread>

namespace {

/// The main thread's processor time: what the frame loop itself spent, whatever else the shared
/// machine runs.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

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
    auto ms = [](auto since) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
    };
    // Frames start 1/30 s apart, as the app's do: the software rasteriser draws a frame on its own
    // threads after the frame loop handed it over, and has the rest of the 33 ms for it.
    auto next = std::chrono::steady_clock::now();
    auto paced = [&] {
        next += std::chrono::microseconds(1000000 / 30);
        std::this_thread::sleep_until(next);
        return std::chrono::steady_clock::now();
    };
    std::vector<double> shotFrames, laterFrames, finishedFrames, shotCpu, laterCpu;
    for (auto _ : state) {
        auto before = paced();
        double cpu = threadCpuMs();
        if (shoot) recorder->taken();
        rt.frame();
        shotFrames.push_back(ms(before));
        shotCpu.push_back(threadCpuMs() - cpu);
        double later = 0, laterOnCpu = 0;
        for (int i = 0; i < 3; ++i) {
            before = paced();
            cpu = threadCpuMs();
            rt.frame();
            later = std::max(later, ms(before));
            laterOnCpu = std::max(laterOnCpu, threadCpuMs() - cpu);
        }
        laterFrames.push_back(later);
        laterCpu.push_back(laterOnCpu);
        state.PauseTiming();
        gallery->wait(); // the next frame starts with the saving done, as frames a second apart would
        paced();
        rt.frame();
        before = paced();
        rt.frame();
        engine::ScreenCapture::readPixels({0, 0, 1, 1});
        finishedFrames.push_back(ms(before));
        next = std::chrono::steady_clock::now();
        state.ResumeTiming();
    }
    using bench::median;
    state.counters["shot_frame_ms"] = median(shotFrames);
    state.counters["later_frame_ms"] = median(laterFrames);
    state.counters["finished_frame_ms"] = median(finishedFrames);
    state.counters["shot_cpu_ms"] = median(shotCpu);
    state.counters["later_cpu_ms"] = median(laterCpu);
    std::filesystem::remove_all(scratch());
}

} // namespace

BENCHMARK(ScreenshotFrame)->Arg(0)->Arg(1)->Iterations(30)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
