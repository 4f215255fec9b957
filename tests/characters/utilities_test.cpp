// The operations the content's animation events call, called by name as an event calls them.

#include "character_world.h"
#include "characters/animation_utilities.h"
#include "characters/falling_pieces.h"
#include "engine/physics/rigidbody.h"
#include "platform/engine.h"

#include <gtest/gtest.h>

using characters_test::CharacterWorld;

namespace {

// Runs one operation on the named object the way an animation event does, by its
// "component.operation" string and not through the C++ type. Most operations here take no
// argument, so the list defaults to empty.
void call(CharacterWorld& w, const std::string& object, const std::string& op,
          std::vector<engine::Value> args = {}) {
    engine::callOperation(w.obj(object), op, args);
}

} // namespace

// Each case gets a world of its own, so what one operation shows or hides cannot carry over into
// the next case.
TEST(AnimationUtilities, EventsShowAndHideTheirObjects) {
    struct Case {
        std::string component; // on "U", pointing at objects A and B
        std::string op;
        std::vector<engine::Value> args;
        bool aShown, bShown; // A and B start hidden, then shown by the step before
    };
    // The integer argument is a zero-based index into the component's list: 1 hides B, 0 hides A,
    // and 7 lies past the two entries and changes nothing. The operations without an argument act
    // on what the component names, so B stays shown where only A is listed.
    const std::vector<Case> cases = {
        {R"({"type": "activeObject", "laser": "A"})", "activeObject.mattinObj", {}, false, true},
        {R"({"type": "playAnim", "laser": ["A", "B"]})", "playAnim.mattinObj", {1}, true, false},
        {R"({"type": "playAnim", "laser": ["A", "B"]})", "playAnim.mattinObj", {7}, true, true},
        {R"({"type": "globalActiveObject", "GO": ["A", "B"]})",
         "globalActiveObject.mattinObj",
         {0},
         false,
         true},
        {R"({"type": "activeParticle", "obj": ["A", "B"]})", "activeParticle.deactiveobj", {}, false, false},
        {R"({"type": "activeParticle", "obj": ["A", "B"]})", "activeParticle.activeobj", {}, true, true},
        {R"({"type": "iron", "ParcR": "A", "ParcL": "B"})", "iron.nonaktip", {}, false, false},
        {R"({"type": "annaChangeCloth", "par": "A"})", "annaChangeCloth.hiddenPar", {}, false, true},
    };
    for (const auto& c : cases) {
        // The case's component text is spliced into the component list of "U", so it must be one
        // complete JSON object.
        CharacterWorld w(R"({"name": "A", "active": false}, {"name": "B"}, {"name": "U", "components": [)" +
                         c.component + "]}");
        // A is created hidden and B shown; after this line both are shown, which is the state the
        // expected values start from.
        w.obj("A").setActive(true);
        call(w, "U", c.op, c.args);
        EXPECT_EQ(w.obj("A").activeSelf(), c.aShown) << c.component << " " << c.op;
        EXPECT_EQ(w.obj("B").activeSelf(), c.bShown) << c.component << " " << c.op;
    }
}

TEST(AnimationUtilities, ShrinkingStopsJustBelowTheSmallestScale) {
    CharacterWorld w(R"({"name": "T", "scale": [0.2, 0.2, 0.2], "components": [{"type": "tbmengecil"}]})");
    call(w, "T", "tbmengecil.resizefcn");
    auto& t = w.get<tbmengecil>("T");
    int frames = 0;
    // The cap of 1000 frames turns a shrink that never ends into a failed count below instead of a
    // hung run.
    while (t.shrinking() && frames < 1000) {
        w.frames(1);
        ++frames;
    }
    // 0.2 → at or below 0.1133304 at 0.002 a frame, then one last step of 0.1133304 · 0.02.
    EXPECT_EQ(frames, 45);
    // 43 steps leave 0.114, still above the limit; the 44th gives 0.112. The last step takes off
    // about 0.00227, so the scale ends near 0.1097.
    const float x = w.obj("T").transform().localScale().x;
    EXPECT_NEAR(x, 0.2f - 44 * 0.002f - 0.1133304f * 0.02f, 1e-4f);
    // Five more frames show that the scale holds still once shrinking has ended.
    w.frames(5);
    EXPECT_FLOAT_EQ(w.obj("T").transform().localScale().x, x);
}

TEST(AnimationUtilities, SlowMotionScalesTimeAndIsUndoneWhenHidden) {
    CharacterWorld w(
        R"({"name": "S", "components": [{"type": "AudioSource"}, {"type": "slowmotion", "slowspeed": 0.25}]})");
    // The clock takes the component's slowspeed, 0.25, while the pitch of the AudioSource on the
    // same object drops to 0.1, a different figure.
    call(w, "S", "slowmotion.slowmotionOn");
    EXPECT_FLOAT_EQ(w.rt.clock().timeScale(), 0.25f);
    EXPECT_FLOAT_EQ(w.get<engine::AudioSource>("S").pitch(), 0.1f);
    // The time scale belongs to the whole runtime, so a hidden object that left it at 0.25 would
    // slow everything else. Both values are back as soon as the object is hidden, with no frame in
    // between.
    w.obj("S").setActive(false);
    EXPECT_FLOAT_EQ(w.rt.clock().timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(w.get<engine::AudioSource>("S").pitch(), 1.0f);
    // Shown again and slowed, then its content unloaded: the app runs at full speed again.
    w.obj("S").setActive(true);
    call(w, "S", "slowmotion.slowmotionOn");
    // The object is destroyed while still slowed, and nothing hides it first. The frame that
    // follows lets the removal finish before the clock is read.
    engine::destroy(w.obj("S"));
    w.frames(1);
    EXPECT_EQ(w.rt.find("S"), nullptr);
    EXPECT_FLOAT_EQ(w.rt.clock().timeScale(), 1.0f);
}

TEST(AnimationUtilities, LightsAlternateEverySecondFromOneSecondOn) {
    CharacterWorld w(R"({"name": "L1"}, {"name": "L2"},
                        {"name": "B", "components": [{"type": "blinkinglight", "light1": ["L1"], "light2": ["L2"]}]})");
    std::vector<std::pair<bool, bool>> seen;
    for (int s = 0; s < 3; ++s) {
        // A frame is 0.02 s, so 50 frames make a second and the extra one steps just past the
        // switch. The samples fall at 1.02, 2.04 and 3.06 s.
        w.frames(50);
        w.frames(1);
        seen.emplace_back(w.obj("L1").activeSelf(), w.obj("L2").activeSelf());
    }
    EXPECT_EQ(seen, (std::vector<std::pair<bool, bool>>{{true, false}, {false, true}, {true, false}}));
}

TEST(FallingPieces, CrackedPiecesFallAfterTenSeconds) {
    CharacterWorld w(R"({"name": "Crack", "components": [{"type": "retak"}], "children": [
                          {"name": "Piece", "components": [{"type": "BoxCollider"},
                                                           {"type": "Rigidbody", "useGravity": false}]}]})");
    auto& body = w.get<engine::Rigidbody>("Crack/Piece");
    // 495 frames are 9.9 s and the ten below bring it to 10.1 s, so the two checks bracket the ten
    // seconds. The component sits on the parent, the body on its child.
    w.frames(495);
    EXPECT_FALSE(body.useGravity());
    w.frames(10);
    EXPECT_TRUE(body.useGravity());
}
