// Decoding speed of a 720p H.264 clip: the player's decoder (pictures converted to bottom-up RGBA,
// as the texture wants them) and the threaded reader, against the ffmpeg tool decoding the same
// file to its null output, with and without the same RGBA conversion.

#include "engine/media/video_decoder.h"
#include "engine/media/video_reader.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr int clipFrames = 300; // 10 s at 30 fps

/// The clip, made once per run with the ffmpeg tool; empty when that fails.
const std::string& clip() {
    static const std::string path = [] {
        const auto dir =
            std::filesystem::temp_directory_path() / ("vestro-bench-video-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        const std::string file = (dir / "clip720p.mp4").string();
        const std::string cmd =
            "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30 -f lavfi -i "
            "sine=frequency=440:sample_rate=48000 -t 10 -c:v libx264 -preset veryfast "
            "-pix_fmt yuv420p -c:a aac \"" +
            file + "\"";
        return std::system(cmd.c_str()) == 0 ? file : std::string();
    }();
    return path;
}

void removeClip() {
    if (!clip().empty()) std::filesystem::remove_all(std::filesystem::path(clip()).parent_path());
}

void setFps(benchmark::State& state, std::int64_t frames) {
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void decoderToRgba(benchmark::State& state) {
    if (clip().empty()) return state.SkipWithError("ffmpeg could not make the clip");
    std::int64_t frames = 0;
    for (auto _ : state) {
        engine::VideoDecoder decoder(clip(), 44100);
        decoder.setAudioEnabled(state.range(0) != 0);
        engine::VideoFrame frame;
        engine::AudioChunk sound;
        for (;;) {
            const auto item = decoder.next(frame, sound);
            if (item == engine::VideoDecoder::Item::End) break;
            if (item == engine::VideoDecoder::Item::Picture) ++frames;
        }
        benchmark::DoNotOptimize(frame.rgba.data());
    }
    if (frames != clipFrames * static_cast<std::int64_t>(state.iterations()))
        state.SkipWithError("not every picture was decoded");
    setFps(state, frames);
}

// The reader as the player drives it, taking each picture as soon as it is there.
void readerToRgba(benchmark::State& state) {
    if (clip().empty()) return state.SkipWithError("ffmpeg could not make the clip");
    std::int64_t frames = 0;
    for (auto _ : state) {
        engine::VideoReader reader(clip(), 44100);
        while (!reader.finished()) {
            if (reader.state() == engine::VideoReader::State::Failed)
                return state.SkipWithError("reader failed");
            bool took = false;
            if (auto f = reader.takeFirstFrame()) {
                ++frames;
                reader.recycle(std::move(*f));
                took = true;
            }
            took = !reader.takeSound(1e9).empty() || took;
            if (!took) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }
    setFps(state, frames);
}

void ffmpegToNull(benchmark::State& state) {
    if (clip().empty()) return state.SkipWithError("ffmpeg could not make the clip");
    const std::string convert = state.range(0) != 0 ? " -pix_fmt rgba" : "";
    const std::string cmd = "ffmpeg -nostdin -v error -i \"" + clip() + "\" -an" + convert + " -f null -";
    for (auto _ : state)
        if (std::system(cmd.c_str()) != 0) return state.SkipWithError("ffmpeg failed");
    setFps(state, clipFrames * static_cast<std::int64_t>(state.iterations()));
}

BENCHMARK(decoderToRgba)->ArgName("sound")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readerToRgba)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ffmpegToNull)->ArgName("rgba")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    removeClip();
    return 0;
}
