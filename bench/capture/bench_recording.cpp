// Screen recording at 540 × 960, 30 fps, the recorder's settings (5,909,760 bit/s, a key frame
// every 3 s, x264 veryfast) on two cores:
//
// - FrameLoopCost: what recording costs the frame loop. Frames are handed over in real time, one
//   every 1/30 s, as the player's read-back would; the counters are the median and the 99th
//   percentile of the hand-over in milliseconds and the pictures dropped because the encoder fell
//   behind (the goal: at most 1 ms, at most 4 ms, none).
// - RecordedFrame: the whole frame of a 1080 × 1920 headless screen through the real renderer,
//   without (0) and with (1) the AR view's recorder filming it at half size (the scaled read-back,
//   the hand-over, the mix's tap), frames paced at 30 fps. The counters are the frame's main-thread
//   processor time and wall time, median and 99th percentile, and the pictures dropped.
// - PlayerRecordFrame: the same whole frame while the desktop player's --record writes every frame
//   at the screen's full size.
// - EncoderWallTime / FfmpegWallTime: the same frames encoded as fast as they go, by the recorder's
//   writer and by the ffmpeg tool reading them raw from a pipe with the same settings (the goal:
//   the writer within 1.2 times ffmpeg's time).
//
// Both pin the process (and ffmpeg) to the same two processors.

#include "app/host/host.h"
#include "app/player/frame_output.h"
#include "bench/support/stats.h"
#include "capture/record_screen_video.h"
#include "engine/core/scene_file.h"
#include "engine/media/mp4_writer.h"
#include "engine/render/render_system.h"
#include "platform/screen_recorder.h"

#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 540, kHeight = 960, kRate = 30;
constexpr std::int64_t kBitRate = 5909760;

/// A few pictures with moving bands, cycled through: something for the encoder to work at.
const std::vector<std::vector<std::uint8_t>>& pictures() {
    static const auto made = [] {
        std::vector<std::vector<std::uint8_t>> list(30);
        for (int f = 0; f < 30; ++f) {
            auto& p = list[f];
            p.resize(static_cast<std::size_t>(kWidth) * kHeight * 4);
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    auto* px = p.data() + (static_cast<std::size_t>(y) * kWidth + x) * 4;
                    px[0] = static_cast<std::uint8_t>((x + f * 9) & 255);
                    px[1] = static_cast<std::uint8_t>((y * 2 + f * 5) & 255);
                    px[2] = static_cast<std::uint8_t>(((x ^ y) + f * 3) & 255);
                    px[3] = 255;
                }
        }
        return list;
    }();
    return made;
}

std::filesystem::path scratch() {
    auto dir =
        std::filesystem::temp_directory_path() / ("vestro-bench-recording-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

/// The calling thread's processor time: the hand-over's own work, without the time it waited for a core.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

/// Two processors for the process from here on; the list for taskset.
std::string pinToTwoCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    sched_getaffinity(0, sizeof allowed, &allowed);
    std::vector<int> cpus;
    for (int c = 0; c < CPU_SETSIZE && cpus.size() < 2; ++c)
        if (CPU_ISSET(c, &allowed)) cpus.push_back(c);
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int c : cpus)
        CPU_SET(c, &two);
    sched_setaffinity(0, sizeof two, &two);
    std::string list;
    for (int c : cpus)
        list += (list.empty() ? "" : ",") + std::to_string(c);
    return list;
}

// Runs frames paced at kRate, noting each frame's processor and wall time in milliseconds.
void pacedFrames(engine::Runtime& rt, int frames, std::vector<double>& cpu, std::vector<double>& wall) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000 / kRate));
        auto before = std::chrono::steady_clock::now();
        double onCpu = threadCpuMs();
        rt.frame();
        cpu.push_back(threadCpuMs() - onCpu);
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
    }
}

void frameCounters(benchmark::State& state, const std::vector<double>& cpu, const std::vector<double>& wall) {
    state.counters["cpu_median_ms"] = bench::median(cpu);
    state.counters["cpu_p99_ms"] = bench::percentile(cpu, 0.99);
    state.counters["median_ms"] = bench::median(wall);
    state.counters["p99_ms"] = bench::percentile(wall, 0.99);
}

void FrameLoopCost(benchmark::State& state) {
    pinToTwoCores();
    pictures(); // made before the clock runs
    const int frames = static_cast<int>(state.range(0)) * kRate;
    engine::RecorderSettings settings;
    settings.folder = scratch().string();
    settings.threads = 2;
    std::vector<double> costs, cpuCosts;
    std::int64_t dropped = 0;
    for (auto _ : state) {
        engine::MP4Recorder recorder(kWidth, kHeight, kRate, 44100, 2, kBitRate, 3, &settings);
        std::vector<float> sound(44100 / kRate * 2, 0.1f);
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(i * 1000000 / kRate));
            double t = static_cast<double>(i) / kRate;
            auto before = std::chrono::steady_clock::now();
            double cpu = threadCpuMs();
            recorder.commitFrame(pictures()[i % 30], kWidth, kHeight, engine::PixelFormat::RGBA32, t);
            recorder.commitSamples(sound, t);
            costs.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
            cpuCosts.push_back(threadCpuMs() - cpu);
        }
        auto done = recorder.finishWriting();
        std::filesystem::remove(done.get());
        dropped += recorder.framesDropped();
    }
    frameCounters(state, cpuCosts, costs);
    state.counters["dropped"] = static_cast<double>(dropped);
}

void RecordedFrame(benchmark::State& state) {
    pinToTwoCores();
    const bool record = state.range(0) != 0;
    const int frames = static_cast<int>(state.range(1)) * kRate;
    vestro::Host host;
    auto& rt = host.runtime();
    rt.app().screenWidth = 1080;
    rt.app().screenHeight = 1920;
    engine::recorderSettings().folder = scratch().string();
    engine::recorderSettings().threads = 2;
    engine::installRender(rt, {engine::RenderSurface::Headless, {1080, 1920}});
    rt.activateScene(engine::SceneFile::fromJson(rt, engine::Json::parse(R"({"name": "b", "objects": [
        {"name": "Camera", "components": [{"type": "Camera", "clearFlags": "color"}, {"type": "AudioListener"}]},
        {"name": "Recorder", "components": [{"type": "RecordScreenVideo", "_Camera": "Camera", "_Listener": "Camera"}]}]})"),
                                                 "bench"));
    rt.frames(3);
    auto* recorder = rt.find("Recorder")->getComponent<RecordScreenVideo>();
    std::vector<double> wall, cpu;
    std::int64_t dropped = 0;
    for (auto _ : state) {
        if (record) recorder->StartRecord();
        pacedFrames(rt, frames, cpu, wall);
        if (record) {
            dropped += recorder->recorder->framesDropped();
            recorder->StopRecord();
            while (recorder->videoFilePath.empty())
                rt.frame();
            std::filesystem::remove(recorder->videoFilePath);
        }
    }
    frameCounters(state, cpu, wall);
    state.counters["dropped"] = static_cast<double>(dropped);
}

// The desktop player's --record: every frame of a 1080 × 1920 screen at its full size into an MP4,
// read back at the start of the next frame, frames paced at 30 fps (counters as RecordedFrame's).
void PlayerRecordFrame(benchmark::State& state) {
    pinToTwoCores();
    const int frames = static_cast<int>(state.range(0)) * kRate;
    vestro::Host host;
    auto& rt = host.runtime();
    auto& render = engine::installRender(rt, {engine::RenderSurface::Headless, {1080, 1920}});
    rt.activateScene(engine::SceneFile::fromJson(rt, engine::Json::parse(R"({"name": "b", "objects": [
        {"name": "Camera", "components": [{"type": "Camera", "clearFlags": "color"}]}]})"),
                                                 "bench"));
    rt.frames(3);
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        const auto file = scratch() / "player.mp4";
        vestro::FrameOutput output(rt, render, {.recordFile = file.string()});
        pacedFrames(rt, frames, cpu, wall);
        output.finish();
        std::filesystem::remove(file);
    }
    frameCounters(state, cpu, wall);
}

void EncoderWallTime(benchmark::State& state) {
    pinToTwoCores();
    pictures();
    const int frames = static_cast<int>(state.range(0)) * kRate;
    for (auto _ : state) {
        engine::Mp4WriterOptions o;
        o.width = kWidth;
        o.height = kHeight;
        o.audioChannels = 0;
        o.threads = 2;
        auto file = (scratch() / "writer.mp4").string();
        engine::Mp4Writer writer(file, o);
        for (int i = 0; i < frames; ++i)
            writer.writeVideo(pictures()[i % 30], kWidth, kHeight, engine::PixelFormat::RGBA32,
                              static_cast<double>(i) / kRate);
        writer.finish();
        std::filesystem::remove(file);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames) * state.iterations(), benchmark::Counter::kIsRate);
}

void FfmpegWallTime(benchmark::State& state) {
    std::string cpus = pinToTwoCores();
    pictures();
    const int frames = static_cast<int>(state.range(0)) * kRate;
    auto file = (scratch() / "ffmpeg.mp4").string();
    std::string cmd = "taskset -c " + cpus + " ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt rgba -s " +
                      std::to_string(kWidth) + "x" + std::to_string(kHeight) + " -r 30 -i - -vf vflip " +
                      "-c:v libx264 -preset veryfast -threads 2 -pix_fmt yuv420p -b:v " +
                      std::to_string(kBitRate) + " -g 90 -keyint_min 90 -x264-params scenecut=0 \"" + file +
                      "\"";
    for (auto _ : state) {
        FILE* pipe = popen(cmd.c_str(), "w");
        if (!pipe) return state.SkipWithError("ffmpeg does not start");
        for (int i = 0; i < frames; ++i)
            std::fwrite(pictures()[i % 30].data(), 1, pictures()[i % 30].size(), pipe);
        if (pclose(pipe) != 0) return state.SkipWithError("ffmpeg failed");
        std::filesystem::remove(file);
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(frames) * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

// 60 s of frames is the measurement; the 2 s rows are what the test run tries once.
BENCHMARK(FrameLoopCost)->Arg(60)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(RecordedFrame)
    ->Args({0, 60})
    ->Args({1, 60})
    ->Args({0, 2})
    ->Args({1, 2})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(PlayerRecordFrame)->Arg(20)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(EncoderWallTime)->Arg(60)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(FfmpegWallTime)->Arg(60)->Arg(2)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::remove_all(scratch());
}
