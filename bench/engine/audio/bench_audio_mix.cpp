// Cost of mixing a frame of sound: 32 looping sources rendered through the loopback device, on
// their own and as AudioSource components in a running runtime (the whole frame measured).

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/runtime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Builds one second of interleaved sound. The callers pass whole-hertz frequencies, so a whole
// number of cycles fits and the loop closes without a jump.
engine::AudioClipPtr makeTone(double frequency, int channels) {
    const int rate = 44100;
    std::vector<float> samples(static_cast<size_t>(rate) * channels);
    // Integer division turns a sample index into a frame index, so all channels of a frame get the
    // same value: in stereo, samples 6 and 7 both belong to frame 3.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] =
            static_cast<float>(0.1 * std::sin(2 * 3.14159265 * frequency * double(i / channels) / rate));
    return engine::AudioClip::fromSamples("tone", channels, rate, std::move(samples));
}

void mixFrame(benchmark::State& state) {
    const int sourceCount = static_cast<int>(state.range(0));
    const bool spatial = state.range(1) != 0;
    engine::AudioEngine engine;
    if (engine.isSilent()) {
        state.SkipWithError("no loopback device");
        return;
    }
    double sum = 0;
    engine.addTap([&](const engine::AudioBlock& block) { sum += block.samples[0]; });
    // Declared after the engine, so the voices are destroyed before the engine they were built on.
    std::vector<std::unique_ptr<engine::AudioVoice>> sources;
    for (int i = 0; i < sourceCount; ++i) {
        auto source = std::make_unique<engine::AudioVoice>(engine);
        // Even indices get mono clips and odd ones stereo, so a run with 32 sources mixes 16 of
        // each.
        source->setClip(makeTone(220.0 + 10 * i, i % 2 + 1));
        source->setLoop(true);
        // With 32 sources the pitch runs from 0.75 to 1.37 and steps over 1.0 (0.99 at index 12,
        // 1.01 at 13), so no voice plays at its original speed.
        source->setPitch(0.75f + 0.02f * static_cast<float>(i));
        source->setSpatial(spatial);
        source->setPosition({float(i % 8) - 4.0f, 0.0f, -2.0f});
        source->play();
        sources.push_back(std::move(source));
    }
    for (auto _ : state) {
        engine.update(1.0 / 60.0);
        benchmark::DoNotOptimize(sum);
    }
    // Counts one per update, so the rate is 1/60 s updates per second of run time, not audio
    // sample frames.
    state.counters["frames_of_sound/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(mixFrame)->ArgNames({"sources", "spatial"})->Args({32, 0})->Args({32, 1})->Args({1, 0});

void componentFrame(benchmark::State& state) {
    const int sourceCount = static_cast<int>(state.range(0));
    engine::Runtime rt;
    rt.clock().useFixedFrameTime(1.0f / 60.0f);
    engine::AudioSystem& audio = engine::installAudio(rt);
    if (audio.engine().isSilent()) return state.SkipWithError("no loopback device");
    rt.scene().createObject("Ears").addComponent<engine::AudioListener>();
    for (int i = 0; i < sourceCount; ++i) {
        auto& source = rt.scene().createObject("Source").addComponent<engine::AudioSource>();
        source.setClip(makeTone(220.0 + 10 * i, i % 2 + 1));
        source.setLoop(true);
        source.setPitch(0.75f + 0.02f * static_cast<float>(i));
        source.play();
    }
    for (auto _ : state)
        rt.frame();
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The row with 0 sources keeps the listener and the runtime's own work; subtracting it from the
// row with 32 leaves what the sources add.
BENCHMARK(componentFrame)->ArgName("sources")->Arg(32)->Arg(0);

} // namespace

BENCHMARK_MAIN();
