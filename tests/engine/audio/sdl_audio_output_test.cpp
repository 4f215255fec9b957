#include "engine/audio/sdl_audio_output.h"

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// SDL's dummy driver stands in for a sound card: it takes queued sound at the device's pace.
class SdlAudioOutputTest : public ::testing::Test {
  protected:
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
};

TEST_F(SdlAudioOutputTest, QueuesEveryRenderedFrameAndDetachesOnClose) {
    engine::AudioEngine engine;
    auto output = engine::SdlAudioOutput::open(engine);
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->driver(), "dummy");
    engine.update(0.1);
    // The device may already have taken a little of it, never more than was rendered.
    EXPECT_GT(output->queuedSeconds(), 0.05);
    EXPECT_LE(output->queuedSeconds(), 0.1 + 1e-9);
    output.reset();
    engine.update(0.1); // no output attached any more: must not touch the closed device
}

TEST_F(SdlAudioOutputTest, BacklogNeverGrowsPastAQuarterSecond) {
    engine::AudioEngine engine;
    auto output = engine::SdlAudioOutput::open(engine);
    ASSERT_NE(output, nullptr);
    for (int i = 0; i < 20; ++i)
        engine.update(0.1);
    EXPECT_LE(output->queuedSeconds(), 0.25 + 0.1 + 1e-9);
}

TEST_F(SdlAudioOutputTest, NoDeviceIsLoggedAndGivesNoOutput) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    engine::LogCapture log;
    engine::AudioEngine engine;
    EXPECT_EQ(engine::SdlAudioOutput::open(engine), nullptr);
    EXPECT_TRUE(log.contains("audio: no sound output"));
    engine.update(0.1);
}

TEST_F(SdlAudioOutputTest, InstalledOnARuntimeItPlaysEachFrameAndClosesWithTheRuntime) {
    auto rt = std::make_unique<engine::Runtime>();
    rt->clock().useFixedFrameTime(0.02f);
    engine::SdlAudioOutput* output = engine::installSdlAudioOutput(*rt);
    ASSERT_NE(output, nullptr);
    ASSERT_NE(rt->subsystem<engine::AudioSystem>(), nullptr);
    rt->frames(5);
    EXPECT_GT(output->queuedSeconds(), 0.05) << "the frames' sound reached the device";
    rt.reset(); // the output closes before the engine; the sanitizer run checks that nothing dangles
}

} // namespace
