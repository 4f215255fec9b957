// What the loopback mix sounds like: these tests listen to the rendered samples.

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/log.h"

#include "tests/engine/audio/audio_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using audio_test::MixRecorder;
using audio_test::run;
using audio_test::Sine;
using engine::AudioClip;
using engine::AudioClipPtr;
using engine::AudioEngine;
using engine::AudioVoice;

constexpr double silence = 1e-5;

// Every test gets a new fixture, so the recording begins at 0 s and the times given to `mix` are
// the sums of the `run` calls before them.
class AudioMix : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here skips the test body. A silent mixer renders only zeros, so each
        // loudness and frequency check below would fail without telling why.
        ASSERT_FALSE(engine.isSilent()) << "the loopback device should be there";
        // A 0.5 s, 440 Hz tone written as a WAV file and loaded back, as content would be.
        audio_test::writeSound(dir.path() / "tone.wav",
                               Sine{.frequency = 440, .amplitude = 0.5, .frames = 22050},
                               SF_FORMAT_WAV | SF_FORMAT_FLOAT);
        tone = AudioClip::load((dir.path() / "tone.wav").string());
    }

    vestro::testing::TempFolder dir{"audio"};
    // Declared before `mix`, which adds a tap to the engine when built and removes it when
    // destroyed. Members are destroyed in reverse order, so the recorder lets go while the engine
    // still exists.
    AudioEngine engine;
    MixRecorder mix{engine};
    AudioClipPtr tone;
};

// The clip holds 22050 frames at 44100 Hz, which is 0.5 s. The first run stops halfway through it,
// the second goes on to 0.75 s, leaving 0.25 s in which nothing may sound.
TEST_F(AudioMix, PlaysTheClipForItsLengthAtItsFrequency) {
    AudioVoice source(engine);
    source.setClip(tone);
    source.play();
    run(engine, 0.25);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.25, 0.002);
    run(engine, 0.5);

    // The windows keep 10 ms away from the start and end of the clip, so a small shift at either
    // edge doesn't count. The second check reads channel 1, since a mono clip has to reach both
    // sides.
    EXPECT_GT(mix.rms(0.01, 0.49), 0.1);
    EXPECT_GT(mix.rms(0.01, 0.49, 1), 0.1);
    EXPECT_NEAR(mix.frequency(0.01, 0.49), 440, 2);
    EXPECT_LT(mix.rms(0.51, 0.75), silence);
    EXPECT_FALSE(source.isPlaying());
    // A clip that ends by itself rewinds: the position is 0 again, not 0.5.
    EXPECT_EQ(source.time(), 0);
}

// At pitch 2 the 0.5 s clip lasts 0.25 s. The two runs stop at 0.2 s and 0.3 s, one on each side
// of that end, and the tone doubles from 440 to 880 Hz.
TEST_F(AudioMix, PitchTwoPlaysAnOctaveUpInHalfTheTime) {
    AudioVoice source(engine);
    source.setClip(tone);
    source.setPitch(2);
    source.play();
    run(engine, 0.2);
    EXPECT_TRUE(source.isPlaying());
    run(engine, 0.1);
    EXPECT_FALSE(source.isPlaying());

    EXPECT_NEAR(mix.frequency(0.01, 0.24), 880, 4);
    EXPECT_GT(mix.rms(0.01, 0.24), 0.1);
    EXPECT_LT(mix.rms(0.26, 0.3), silence);
}

TEST_F(AudioMix, SilentWhileMutedOrAtVolumeZeroOrUnheard) {
    // Two cases act on the voice they are given. The other two ignore it and change the fixture's
    // listener, which outlives the loop's voice.
    const std::vector<std::pair<const char*, std::function<void(AudioVoice&)>>> cases = {
        {"muted", [](AudioVoice& s) { s.setMute(true); }},
        {"source volume 0", [](AudioVoice& s) { s.setVolume(0); }},
        {"listener disabled", [this](AudioVoice&) { engine.listener().setEnabled(false); }},
        {"listener volume 0", [this](AudioVoice&) { engine.listener().setVolume(0); }},
    };
    for (const auto& [what, silence_it] : cases) {
        AudioVoice source(engine);
        source.setClip(tone);
        source.setLoop(true);
        source.play();
        // Called after `play` but before anything more is rendered, so the window can start right
        // at `start` with no allowance for a fade.
        silence_it(source);
        const double start = mix.seconds();
        run(engine, 0.2);
        EXPECT_LT(mix.rms(start, mix.seconds()), silence) << what;
        // Silence is not a stop: the clip goes on and is heard again once sound is back.
        EXPECT_TRUE(source.isPlaying()) << what;
        // Restores all four settings whichever case ran. The listener belongs to the engine, so
        // its state would otherwise carry over into the next case.
        source.setMute(false);
        source.setVolume(1);
        engine.listener().setEnabled(true);
        engine.listener().setVolume(1);
        const double back = mix.seconds();
        run(engine, 0.1);
        EXPECT_GT(mix.rms(back, mix.seconds()), 0.1) << what;
    }
}

TEST_F(AudioMix, VolumesScaleTheSignal) {
    AudioVoice reference(engine);
    reference.setClip(tone);
    reference.play();
    run(engine, 0.6);
    // The reference level for the ratios below. Dividing by it cancels whatever gain the mixer
    // applies to a mono clip, so only the volume setting shows. The run of 0.6 s outlasts the
    // clip, so the reference has ended before the first case plays.
    const double full = mix.rms(0.05, 0.35);

    const std::vector<std::pair<const char*, std::function<void(AudioVoice&)>>> cases = {
        {"source volume 0.5", [](AudioVoice& s) { s.setVolume(0.5f); }},
        {"listener volume 0.5", [this](AudioVoice&) { engine.listener().setVolume(0.5f); }},
        {"volume above 1 is 1", [](AudioVoice& s) { s.setVolume(3.0f); }},
    };
    // Matched to `cases` by index, so both lists must keep the same order and length.
    const std::vector<double> expected = {0.5, 0.5, 1.0};
    for (size_t i = 0; i < cases.size(); ++i) {
        // The second case leaves the listener at 0.5. Without this reset the third would measure
        // 0.5 instead of 1.
        engine.listener().setVolume(1);
        AudioVoice source(engine);
        source.setClip(tone);
        cases[i].second(source);
        const double start = mix.seconds();
        source.play();
        run(engine, 0.6);
        // Covers the same stretch of the clip as `full`, 0.05 s to 0.35 s after its start, so both
        // levels come from the same part of the tone.
        EXPECT_NEAR(mix.rms(start + 0.05, start + 0.35) / full, expected[i], 0.02) << cases[i].first;
    }
}

// 1.3 s is two whole passes of 0.5 s and 0.3 s of the third, hence the position of 0.3.
TEST_F(AudioMix, LoopingGoesOnPastTheEndOfTheClip) {
    AudioVoice source(engine);
    source.setClip(tone);
    source.setLoop(true);
    source.play();
    run(engine, 1.3);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.time(), 0.3, 0.002);
    // This window straddles the first join at 0.5 s. The clip holds 220 whole periods (440 × 0.5),
    // so the wave continues across the join, and the frequency window further down can span the
    // one at 1.0 s.
    EXPECT_GT(mix.rms(0.45, 0.55), 0.1);
    EXPECT_GT(mix.rms(1.0, 1.3), 0.1);
    EXPECT_NEAR(mix.frequency(0.6, 1.2), 440, 2);
}

TEST_F(AudioMix, StopEndsTheSound) {
    AudioVoice source(engine);
    source.setClip(tone);
    source.play();
    run(engine, 0.2);
    source.stop();
    // Checked before the next update: the play state and position change inside `stop` itself, not
    // when the next frame is rendered.
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.time(), 0);
    run(engine, 0.2);
    EXPECT_GT(mix.rms(0.01, 0.19), 0.1);
    // Starts exactly where `stop` was called, so not even a short tail may follow.
    EXPECT_LT(mix.rms(0.2, 0.4), silence);
}

TEST_F(AudioMix, OneShotsOverlapOnOneSource) {
    AudioVoice source(engine);
    source.playOneShot(tone);
    // 0.1 s is 44 whole periods, so the second tone starts in phase with the first and doubles it.
    run(engine, 0.1);
    source.playOneShot(tone);
    // A one-shot plays beside the voice's own clip and doesn't become it, so `clip` stays null
    // although `isPlaying` is true.
    EXPECT_EQ(source.clip(), nullptr);
    // The tones last from 0 to 0.5 s and from 0.1 to 0.6 s. At 0.55 s only the second is left,
    // which is enough for `isPlaying`; at 0.65 s both are over.
    run(engine, 0.45);
    EXPECT_TRUE(source.isPlaying());
    run(engine, 0.1);
    EXPECT_FALSE(source.isPlaying());

    // Level of the first tone alone. The later windows compare with it: both tones overlap from
    // 0.15 to 0.45 s (twice the level), the second is alone from 0.52 to 0.58 s (once), and
    // nothing is left after 0.61 s.
    const double one = mix.rms(0.01, 0.09);
    EXPECT_GT(one, 0.1);
    EXPECT_NEAR(mix.rms(0.15, 0.45) / one, 2.0, 0.05);
    EXPECT_NEAR(mix.rms(0.52, 0.58) / one, 1.0, 0.05);
    EXPECT_LT(mix.rms(0.61, 0.65), silence);
}

TEST_F(AudioMix, OneShotsFollowTheSourceAndStopWithIt) {
    AudioVoice source(engine);
    source.setClip(tone);
    source.setLoop(true);
    source.play();
    source.playOneShot(tone, 0.5f);
    run(engine, 0.1);
    source.setMute(true);
    run(engine, 0.1);
    // Unmuting and stopping fall between the same two frames. The one-shot would still have 0.3 s
    // to go here, so if it outlived `stop` it would be heard in the last window.
    source.setMute(false);
    source.stop();
    run(engine, 0.1);

    // The mixer fades a change of gain over one rendered frame (1/60 s) so that it does not click.
    EXPECT_GT(mix.rms(0.01, 0.09), 0.1);
    // Begins at 0.12 s because the fade from the mute at 0.1 s lasts until about 0.117 s.
    EXPECT_LT(mix.rms(0.12, 0.2), silence);
    EXPECT_LT(mix.rms(0.2, 0.3), silence);
    EXPECT_FALSE(source.isPlaying());
}

// Paused at 0.2 s and resumed at 0.4 s, the clip has 0.3 s left and ends at 0.7 s. The last two
// runs stop at 0.65 s and 0.75 s, on either side of that.
TEST_F(AudioMix, PauseHoldsTheSoundWhereItIs) {
    AudioVoice source(engine);
    source.setClip(tone);
    source.play();
    run(engine, 0.2);
    source.pause();
    EXPECT_FALSE(source.isPlaying());
    EXPECT_TRUE(source.isPaused());
    run(engine, 0.2);
    EXPECT_NEAR(source.time(), 0.2, 0.002);
    source.resume();
    run(engine, 0.25);
    EXPECT_TRUE(source.isPlaying());
    run(engine, 0.1);
    EXPECT_FALSE(source.isPlaying());

    EXPECT_LT(mix.rms(0.2, 0.4), silence);
    EXPECT_GT(mix.rms(0.41, 0.69), 0.1);
    EXPECT_LT(mix.rms(0.71, 0.75), silence);
}

TEST_F(AudioMix, PausedListenerHoldsEverySource) {
    AudioVoice a(engine), b(engine);
    a.setClip(tone);
    b.setClip(tone);
    a.play();
    b.play();
    run(engine, 0.1);
    engine.listener().setPaused(true);
    // Twice the length of the clip, so both voices would have ended if their positions still
    // advanced.
    run(engine, 1.0);
    // Unlike `pause` on a voice, which makes `isPlaying` false, a paused listener leaves the
    // voice's own state as playing.
    EXPECT_TRUE(a.isPlaying());
    EXPECT_NEAR(b.time(), 0.1, 0.002);
    engine.listener().setPaused(false);
    run(engine, 0.2);

    EXPECT_LT(mix.rms(0.1, 1.1), silence);
    EXPECT_GT(mix.rms(1.1, 1.3), 0.1);
    EXPECT_NEAR(a.time(), 0.3, 0.002);
}

// Starting at 0.4 leaves 0.1 s of the clip, so the voice still plays after 0.09 s and has ended
// after 0.11 s.
TEST_F(AudioMix, PlaysFromTheTimeSetBeforePlay) {
    AudioVoice source(engine);
    source.setClip(tone);
    source.setTime(0.4);
    EXPECT_DOUBLE_EQ(source.time(), 0.4);
    source.play();
    run(engine, 0.09);
    EXPECT_TRUE(source.isPlaying());
    run(engine, 0.02);
    EXPECT_FALSE(source.isPlaying());
    // A new play starts from the beginning again.
    source.play();
    // Longer than the 0.1 s left from the earlier start time, so still playing here shows that 0.4
    // was used for one play only.
    run(engine, 0.2);
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioMix, SpatialSourceToTheRightIsLouderOnTheRight) {
    AudioVoice source(engine);
    source.setClip(tone);
    source.setSpatial(true);
    source.setPosition({3, 0, 0});
    source.play();
    run(engine, 0.3);
    // Channel 1 is the right one, as `MixRecorder` stores it. The two sides are compared with each
    // other, so the check doesn't depend on how much the distance lowers the level.
    EXPECT_GT(mix.rms(0.05, 0.25, 1), 2 * mix.rms(0.05, 0.25, 0));
}

TEST_F(AudioMix, OggClipIsHeard) {
    audio_test::writeSound(dir.path() / "tone.ogg", Sine{.frequency = 440, .frames = 22050},
                           SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    AudioVoice source(engine);
    source.setClip(AudioClip::load((dir.path() / "tone.ogg").string()));
    source.play();
    run(engine, 0.3);
    // Vorbis is lossy, so the test asks for the pitch of the decoded tone rather than for exact
    // samples.
    EXPECT_NEAR(mix.frequency(0.05, 0.25), 440, 2);
}

TEST(AudioEngineOutput, EveryFrameOfTheFrameTimeGoesToTheOutputAndEveryTap) {
    AudioEngine engine;
    std::vector<float> output, first, second;
    engine.setOutput([&](const engine::AudioBlock& b) {
        output.insert(output.end(), b.samples.begin(), b.samples.end());
    });
    const int a = engine.addTap(
        [&](const engine::AudioBlock& b) { first.insert(first.end(), b.samples.begin(), b.samples.end()); });
    engine.addTap([&](const engine::AudioBlock& b) {
        EXPECT_EQ(b.channels, 2);
        EXPECT_EQ(b.sampleRate, 44100);
        second.insert(second.end(), b.samples.begin(), b.samples.end());
    });
    AudioVoice source(engine);
    source.setClip(AudioClip::fromSamples("tone", 1, 44100, audio_test::sineSamples(Sine{})));
    source.setLoop(true);
    source.play();

    // Frames of 1/60 s do not hold a whole number of samples; the remainder must carry over.
    for (int i = 0; i < 60; ++i)
        engine.update(1.0 / 60.0);
    EXPECT_EQ(engine.renderedFrames(), 44100);
    // Blocks are interleaved stereo, so one second is 44100 frames but twice as many floats. The
    // comparisons after it are exact: output and taps must get identical samples in the same
    // order.
    EXPECT_EQ(output.size(), 2u * 44100);
    EXPECT_EQ(first, output);
    EXPECT_EQ(second, output);

    // From here `first` must stay as it is. The second tap gains the 4410 frames of the 0.1 s
    // update, while the negative and the NaN frame time render nothing.
    engine.removeTap(a);
    engine.update(0.1);
    engine.update(-1);
    engine.update(std::nan(""));
    EXPECT_EQ(first.size(), 2u * 44100);
    EXPECT_EQ(second.size(), 2u * (44100 + 4410));
}

TEST(AudioEngineOutput, ReportsTheOutputFormatAndRefusesAnAbsurdRate) {
    AudioEngine standard;
    EXPECT_EQ(standard.sampleRate(), 44100);
    EXPECT_EQ(static_cast<int>(standard.speakerMode()), 2);

    AudioEngine dvd({.sampleRate = 48000});
    EXPECT_FALSE(dvd.isSilent());
    EXPECT_EQ(dvd.sampleRate(), 48000);
    dvd.update(0.5);
    EXPECT_EQ(dvd.renderedFrames(), 24000);

    // Created before the engine below, whose constructor writes the message. The rejected rate
    // falls back to 44100 and the engine stays usable.
    engine::LogCapture log;
    AudioEngine absurd({.sampleRate = 0});
    EXPECT_EQ(absurd.sampleRate(), 44100);
    EXPECT_TRUE(log.contains("sample rate 0 Hz is out of range"));
}

} // namespace

namespace {

class AudioStreamMix : public AudioMix {
  protected:
    // 0.1 s of 440 Hz holds 44 whole periods, so blocks queued one after another join seamlessly.
    const std::vector<float> block = audio_test::sineSamples(Sine{.frequency = 440, .frames = 4410});
};

TEST_F(AudioStreamMix, QueuedSoundPlaysInOrderThenStops) {
    AudioVoice source(engine);
    // Queued before playing, as a video queues its first sound while it prepares.
    for (int i = 0; i < 3; ++i)
        source.queueSamples(block, 1, 44100);
    // Three blocks of 4410 frames at 44100 Hz make 0.3 s. Queuing alone starts nothing until
    // `playStream`.
    EXPECT_NEAR(source.queuedSeconds(), 0.3, 1e-9);
    EXPECT_FALSE(source.isPlaying());
    source.playStream();
    run(engine, 0.1);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_NEAR(source.queuedSeconds(), 0.2, 0.002);
    // Runs 0.1 s past the 0.2 s still queued, so the stream ends by running dry, without a call to
    // `stop`.
    run(engine, 0.3);
    EXPECT_FALSE(source.isPlaying());
    EXPECT_EQ(source.queuedSeconds(), 0);

    EXPECT_NEAR(mix.frequency(0.01, 0.29), 440, 2);
    EXPECT_GT(mix.rms(0.01, 0.29), 0.1);
    EXPECT_LT(mix.rms(0.31, 0.4), silence);
}

TEST_F(AudioStreamMix, SoundArrivingAfterTheQueueRanDryIsHeard) {
    AudioVoice source(engine);
    source.queueSamples(block, 1, 44100);
    source.playStream();
    run(engine, 0.2);
    EXPECT_FALSE(source.isPlaying());
    // The stream was started and never stopped, so a new block is enough to make it play again,
    // with no second `playStream`. It sounds from 0.2 to 0.3 s.
    source.queueSamples(block, 1, 44100);
    EXPECT_TRUE(source.isPlaying());
    run(engine, 0.2);

    EXPECT_GT(mix.rms(0.01, 0.09), 0.1);
    EXPECT_LT(mix.rms(0.11, 0.19), silence);
    EXPECT_GT(mix.rms(0.21, 0.29), 0.1);
    EXPECT_LT(mix.rms(0.31, 0.4), silence);
}

TEST_F(AudioStreamMix, StreamFollowsTheSourceSettingsAndStopDropsIt) {
    AudioVoice source(engine);
    source.setMute(true);
    for (int i = 0; i < 5; ++i)
        source.queueSamples(block, 1, 44100);
    source.playStream();
    run(engine, 0.1);
    // 0.1 s of the 0.5 s queued is used up even while muted; `stop` throws away the other 0.4 s.
    source.stop();
    EXPECT_EQ(source.queuedSeconds(), 0);
    EXPECT_FALSE(source.isPlaying());
    run(engine, 0.1);
    EXPECT_LT(mix.rms(0, 0.2), silence);
}

TEST_F(AudioStreamMix, ChangeOfFormatStartsAFreshQueueAndBadBlocksAreLogged) {
    engine::LogCapture log;
    AudioVoice source(engine);
    source.queueSamples(block, 1, 44100);
    source.queueSamples(block, 1, 44100);
    // 2205 frames at 22050 Hz are 0.1 s. The new format replaces the 0.2 s of mono already queued,
    // so the queue holds 0.1 s afterwards and not 0.3 s.
    const std::vector<float> stereo =
        audio_test::sineSamples(Sine{.rate = 22050, .channels = 2, .frames = 2205});
    source.queueSamples(stereo, 2, 22050);
    EXPECT_NEAR(source.queuedSeconds(), 0.1, 1e-9);

    // Three floats don't divide into stereo frames. They would make one frame of three channels,
    // but that count is refused too. Both blocks leave the queue untouched, and together they log
    // a single line.
    const std::vector<float> three = {0.1f, 0.2f, 0.3f};
    source.queueSamples(three, 2, 44100);
    source.queueSamples(three, 3, 44100);
    EXPECT_NEAR(source.queuedSeconds(), 0.1, 1e-9);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.contains("streamed sound dropped"));

    source.playStream();
    run(engine, 0.2);
    EXPECT_GT(mix.rms(0.01, 0.09), 0.1);
    EXPECT_LT(mix.rms(0.11, 0.2), silence);
}

} // namespace
