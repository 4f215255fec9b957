// The two aids for trying content at a desk: a release of the pointer on a box that says so in the
// log, and the Space key firing a character's "fire".

#include "character_world.h"
#include "engine/animation/animator.h"
#include "engine/core/log.h"
#include "platform/engine.h"

#include <gtest/gtest.h>

#include <algorithm>

using characters_test::CharacterWorld;
using characters_test::controllerJson;

namespace {

/// A camera 5 units behind a unit box at the origin: the middle of the screen is on the box.
const char* kBoxScene = R"({"name": "Eye", "tag": "MainCamera", "position": [0, 0, -5], "components": [{"type": "Camera"}]},
    {"name": "Box", "components": [{"type": "BoxCollider"}, {"type": "boxollide"}]})";

long count(const engine::LogCapture& log, const std::string& line) {
    const auto lines = log.lines();
    return std::count(lines.begin(), lines.end(), line);
}

void pressAndRelease(CharacterWorld& w, glm::vec2 at) {
    w.rt.input().pointerMove(at);
    w.rt.input().pointerPress(at);
    w.frames(1);
    w.rt.input().pointerRelease();
    w.frames(1);
}

} // namespace

TEST(Boxollide, APointerReleasedOnTheBoxIsLoggedOnceAndOneElsewhereNot) {
    CharacterWorld w(kBoxScene);
    engine::LogCapture log;
    pressAndRelease(w, {540, 960});
    EXPECT_EQ(count(log, "boxcc"), 1);
    w.frames(5);
    EXPECT_EQ(count(log, "boxcc"), 1) << "said at the release only";
    log.clear();
    pressAndRelease(w, {40, 60});
    EXPECT_EQ(count(log, "boxcc"), 0) << "off the box";
    w.obj("Box").setActive(false);
    pressAndRelease(w, {540, 960});
    EXPECT_EQ(count(log, "boxcc"), 0) << "a hidden box hears nothing";
}

TEST(Animate, TheSpaceKeyFiresOncePerPressAndAnObjectWithoutAnimatorIgnoresIt) {
    CharacterWorld w(R"({"name": "Rex", "components": [{"type": "Animator", "controller": )" +
                     controllerJson("Base Layer", {"idle", "fire"}) +
                     R"(}, {"type": "animate"}]}, {"name": "Bare", "components": [{"type": "animate"}]})");
    auto& anim = w.get<engine::Animator>("Rex");
    w.frames(3);
    EXPECT_TRUE(anim.isName("Base Layer.idle"));
    w.rt.input().keyPress(engine::Key::Space);
    w.frames(1);
    EXPECT_TRUE(anim.isName("Base Layer.fire"));
    anim.play("idle");
    w.frames(3);
    EXPECT_TRUE(anim.isName("Base Layer.idle")) << "held down, it fired once";
    w.rt.input().keyRelease(engine::Key::Space);
    w.frames(1);
    w.rt.input().keyPress(engine::Key::Space);
    w.frames(1);
    EXPECT_TRUE(anim.isName("Base Layer.fire")) << "a second press fires again";
}
