/*
 * Checks how a ClipPlayer moves through a clip and which values and events it exposes. The fixture
 * loads a one-shot clip and a looping one, both with straight-line curves, so expected values
 * follow from simple proportion. A test starts a clip, advances it in seconds, then reads values()
 * and firedEvents(), which hold the result of the latest update alone.
 */
#include "engine/animation/animation_json.h"
#include "engine/animation/clip_player.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

class ClipPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        player.addClip(loadAnimationClip(nlohmann::json::parse(R"({"name": "pop", "length": 1,
            "curves": [{"property": "scale.y", "keys": [[0, 1], [1, 3]]}],
            "events": [{"time": 1, "function": "popped"}]})"),
                                         "test"));
        player.addClip(
            loadAnimationClip(nlohmann::json::parse(R"({"name": "spin", "length": 0.5, "loop": true,
            "curves": [{"property": "rotation.y", "keys": [[0, 0], [0.5, 360]]}],
            "events": [{"time": 0, "function": "turn", "float": 1.5}]})"),
                              "test"));
    }

    // Returns -1 when no curve was sampled; neither clip's curve goes below 0, so an empty result
    // cannot pass for a pose.
    float value() const { return player.values().empty() ? -1.0f : player.values().front().value; }
    int eventCount() const { return static_cast<int>(player.firedEvents().size()); }

    ClipPlayer player;
};

TEST_F(ClipPlayerTest, PlaysOnceAndStopsAtTheEndPose) {
    EXPECT_FALSE(player.isPlaying());
    ASSERT_TRUE(player.play("pop"));
    EXPECT_TRUE(player.isPlaying("pop"));
    player.update(0.5f);
    EXPECT_FLOAT_EQ(value(), 2.0f);
    EXPECT_EQ(eventCount(), 0);
    player.update(0.75f); // overshoots: the end pose is applied and the end event still fires
    EXPECT_FLOAT_EQ(value(), 3.0f);
    ASSERT_EQ(eventCount(), 1);
    EXPECT_EQ(player.firedEvents()[0]->function, "popped");
    EXPECT_FALSE(player.isPlaying());
    // The end pose and end event last for one update; the next one clears both.
    player.update(0.1f);
    EXPECT_TRUE(player.values().empty());
    EXPECT_EQ(eventCount(), 0);
}

TEST_F(ClipPlayerTest, PlayingAgainRestartsFromTheBeginning) {
    player.play("pop");
    player.update(0.9f);
    player.play("pop");
    // 0.25 s into a fresh run gives 1 + 2 * 0.25 = 1.5; carrying on from 0.9 would have ended at
    // 3.
    player.update(0.25f);
    EXPECT_FLOAT_EQ(value(), 1.5f);
}

TEST_F(ClipPlayerTest, LoopsByTheClipsFlagOrTheRequestedMode) {
    player.play("spin");
    player.update(0.1f);
    EXPECT_EQ(eventCount(), 1); // the start
    ASSERT_TRUE(std::holds_alternative<float>(player.firedEvents()[0]->argument));
    EXPECT_FLOAT_EQ(std::get<float>(player.firedEvents()[0]->argument), 1.5f);
    // 0.6 s in total wraps to 0.1 s, and 0.1 / 0.5 * 360 = 72.
    player.update(0.5f);
    EXPECT_EQ(eventCount(), 1); // the wrap at 0.5
    EXPECT_NEAR(value(), 72.0f, 1e-3);
    EXPECT_TRUE(player.isPlaying());

    // An explicit mode overrides the clip's own loop flag, so the end pose of 360 is held instead
    // of wrapping.
    player.play("spin", ClipPlayer::Mode::Once);
    player.update(0.6f);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_FLOAT_EQ(value(), 360.0f);

    player.play("pop", ClipPlayer::Mode::Loop);
    // Two full passes and a half: the event at 1 fires twice and the pose is that of 0.5 s.
    player.update(2.5f);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_FLOAT_EQ(value(), 2.0f);
    EXPECT_EQ(eventCount(), 2);
}

TEST_F(ClipPlayerTest, StopSpeedAndDisabled) {
    player.speed = 2;
    player.play("pop");
    // At speed 2, 0.25 s advances the clip by 0.5 s.
    player.update(0.25f);
    EXPECT_FLOAT_EQ(value(), 2.0f);
    player.enabled = false;
    player.update(1);
    EXPECT_TRUE(player.values().empty());
    EXPECT_TRUE(player.isPlaying());
    // Enabled again before stopping, so the empty values below come from stop() and not from the
    // disabled flag.
    player.enabled = true;
    player.stop();
    EXPECT_FALSE(player.isPlaying());
    player.update(0.1f);
    EXPECT_TRUE(player.values().empty());
}

TEST_F(ClipPlayerTest, DefaultClipAndUnknownNames) {
    LogCapture log;
    EXPECT_FALSE(player.play("popp"));
    EXPECT_TRUE(log.hasLine("Clip player: no clip named 'popp'"));
    EXPECT_FALSE(player.isPlaying());
    // Without a name the player takes "pop", the clip added first in SetUp.
    EXPECT_TRUE(player.play());
    EXPECT_TRUE(player.isPlaying("pop"));
    ClipPlayer empty;
    EXPECT_FALSE(empty.play());
}

} // namespace
} // namespace engine
