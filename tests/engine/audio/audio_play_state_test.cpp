// Play state must not depend on the mixer: the silent one keeps the same time as the loopback device.

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_voice.h"

#include "engine/core/log.h"
#include "tests/engine/audio/audio_test_support.h"

#include <gtest/gtest.h>

namespace {

using audio_test::run;
using audio_test::Sine;
using engine::AudioClip;
using engine::AudioEngine;
using engine::AudioMixer;
using engine::AudioVoice;

// Each test runs once per mixer. The checks read only the voice's state and never the samples,
// because the silent mixer has none worth measuring. `source` comes after `engine` so that it is
// destroyed first.
class PlayState : public ::testing::TestWithParam<AudioMixer> {
  protected:
    AudioEngine engine{{.mixer = GetParam()}};
    // Half a second at 22,050 Hz, so the mixer has to convert rates as well.
    engine::AudioClipPtr clip = AudioClip::fromSamples(
        "half", 1, 22050, audio_test::sineSamples(Sine{.rate = 22050, .frames = 11025}));
    AudioVoice source{engine};
};

TEST_P(PlayState, EndsAfterTheClipAtPitchOneAndTwo) {
    for (float pitch : {1.0f, 2.0f}) {
        // Running time, whereas `time` counts seconds of the clip. At pitch 2 the clip lasts 0.25
        // s; after 0.23 s the position is 0.46, which is 0.5 - 0.02 × 2. The next run ends 0.02 s
        // past the end.
        const double length = 0.5 / pitch;
        source.setClip(clip);
        source.setPitch(pitch);
        source.play();
        run(engine, length - 0.02);
        EXPECT_TRUE(source.isPlaying()) << pitch;
        EXPECT_NEAR(source.time(), 0.5 - 0.02 * pitch, 0.003) << pitch;
        run(engine, 0.04);
        EXPECT_FALSE(source.isPlaying()) << pitch;
    }
}

TEST_P(PlayState, LoopsUntilStopped) {
    source.setClip(clip);
    source.setLoop(true);
    source.play();
    run(engine, 1.2);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.2, 0.003);
    // Looping is switched off 0.2 s into the third pass. That pass still plays its remaining 0.3
    // s, and the voice ends within the 0.35 s run.
    source.setLoop(false);
    run(engine, 0.35);
    EXPECT_FALSE(source.isPlaying());
}

TEST_P(PlayState, StopPauseAndSeek) {
    source.setClip(clip);
    source.play();
    run(engine, 0.1);
    source.pause();
    run(engine, 1);
    EXPECT_TRUE(source.isPaused());
    EXPECT_NEAR(source.time(), 0.1, 0.003);
    // Seeking while paused moves the position without starting the voice; `resume` goes on from
    // 0.3, not from the 0.1 where it was paused.
    source.setTime(0.3);
    source.resume();
    run(engine, 0.1);
    EXPECT_NEAR(source.time(), 0.4, 0.003);
    source.stop();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_FALSE(source.isPaused());
    EXPECT_EQ(source.time(), 0);
}

TEST_P(PlayState, OneShotsPlayOutAndChangingTheClipStops) {
    source.playOneShot(clip);
    run(engine, 0.3);
    source.playOneShot(clip);
    run(engine, 0.3);
    EXPECT_TRUE(source.isPlaying()); // the second one has 0.2 s to go
    run(engine, 0.25);
    EXPECT_FALSE(source.isPlaying());

    source.setClip(clip);
    source.setLoop(true);
    source.play();
    // Giving the voice another clip stops it at once, even while looping, and the new clip doesn't
    // start by itself.
    source.setClip(AudioClip::fromSamples("other", 1, 22050, {0.1f, 0.2f}));
    EXPECT_FALSE(source.isPlaying());
}

TEST_P(PlayState, PlayWithoutAClipIsLoggedOnce) {
    engine::LogCapture log;
    source.play();
    source.play();
    EXPECT_FALSE(source.isPlaying());
    // The second `play` fails in the same way but adds no line, so calling it every frame can't
    // flood the log.
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("no clip"));
}

TEST_P(PlayState, StreamRunsForWhatIsQueued) {
    const std::vector<float> tenth = audio_test::sineSamples(Sine{.rate = 22050, .frames = 2205});
    source.queueSamples(tenth, 1, 22050);
    source.queueSamples(tenth, 1, 22050);
    source.playStream();
    run(engine, 0.15);
    EXPECT_TRUE(source.isPlaying());
    // 0.15 s of the 0.2 s queued has been played. The pause must hold the remaining 0.05 s,
    // however long it lasts.
    EXPECT_NEAR(source.queuedSeconds(), 0.05, 0.003);
    source.pause();
    run(engine, 0.5);
    EXPECT_TRUE(source.isPaused());
    EXPECT_NEAR(source.queuedSeconds(), 0.05, 0.003);
    source.resume();
    run(engine, 0.1);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.queuedSeconds(), 0);
    // The stream ran dry but wasn't stopped, so a late block sets it playing again under either
    // mixer.
    source.queueSamples(tenth, 1, 22050);
    EXPECT_TRUE(source.isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Mixers, PlayState, ::testing::Values(AudioMixer::Loopback, AudioMixer::Silent),
                         [](const auto& param) {
                             // Becomes the end of the test's name. GoogleTest needs these suffixes
                             // to be unique and made of letters, digits or underscores.
                             return param.param == AudioMixer::Loopback ? "Loopback" : "Silent";
                         });

TEST(SilentMixer, RendersZerosInTimeWhilePlaying) {
    AudioEngine engine({.mixer = AudioMixer::Silent});
    EXPECT_TRUE(engine.isSilent());
    audio_test::MixRecorder mix(engine);
    AudioVoice source(engine);
    source.setClip(AudioClip::fromSamples("tone", 1, 44100, audio_test::sineSamples(Sine{})));
    source.play();
    run(engine, 0.25);
    EXPECT_TRUE(source.isPlaying());
    // 0.25 s at 44100 Hz: the silent mixer delivers as many frames as a real one would.
    EXPECT_EQ(mix.frames(), 11025u);
    // An exact comparison works, since the RMS of samples that are all zero is exactly 0.
    EXPECT_EQ(mix.rms(0, 0.25), 0);
}

} // namespace
