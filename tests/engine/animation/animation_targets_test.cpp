// What clips do to objects: the animated axes of children found by path, showing and hiding,
// component fields, and the clip-player component for objects without a controller.

#include "animation_world.h"

#include <gmock/gmock.h>

#include <algorithm>

using namespace engine;
using engine::fixtures::AnimationWorld;
using engine::fixtures::Probe;
using testing::ElementsAre;

namespace {

struct AnimationTargets : AnimationWorld {
    // Members are built in this order, so a parent has to stand above its children. Paths in the
    // clips start below hero: the arm is "Body/Arm", not "Hero/Body/Arm".
    SceneObject& hero = rt.scene().createObject("Hero");
    SceneObject& body = rt.scene().createObject("Body", &hero);
    SceneObject& arm = rt.scene().createObject("Arm", &body);
    SceneObject& fx = rt.scene().createObject("Fx", &body);
    Probe& armProbe = arm.addComponent<Probe>();

    AnimationTargets() {
        // The values the clip leaves alone are not zero, so an axis that got reset would show: y =
        // 5, z = 2 and a turn of 30 degrees about y.
        arm.transform().setLocalPosition({1, 5, 2});
        arm.transform().setLocalEulerAngles({0, 30, 0});
        arm.transform().setLocalScale({1, 1, 1});
    }
};

// A quaternion and its negative are the same rotation, hence the absolute value. For unit
// quaternions the limit lets through a difference of about half a degree.
bool sameRotation(glm::quat a, glm::quat b) {
    return std::abs(glm::dot(a, b)) > 0.99999f;
}

TEST_F(AnimationTargets, ClipsMoveTurnScaleAndShowChildrenByPath) {
    auto& a = hero.addComponent<Animator>();
    // The last two curves aim at a child and a field that do not exist; the other seven still have
    // to run.
    a.controller = controller(R"({
      "name": "arm",
      "clips": [{"name": "swing", "length": 1,
        "curves": [
          {"path": "Body/Arm", "property": "position.x", "keys": [[0, 0], [1, 10]]},
          {"path": "Body/Arm", "property": "rotation.x", "keys": [[0, 0], [1, 180]]},
          {"path": "Body/Arm", "property": "scale.z", "keys": [[0, 1], [1, 3]]},
          {"path": "Body/Fx", "property": "active", "keys": [[0, true], [0.5, false]]},
          {"path": "Body/Arm", "property": "float", "name": "Probe.level", "keys": [[0, 0], [1, 1]]},
          {"path": "Body/Arm", "property": "float", "name": "count", "keys": [[0, 0], [1, 10]]},
          {"path": "Body/Arm", "property": "float", "name": "lit", "interpolation": "step",
           "keys": [[0, 0], [0.5, 1]]},
          {"path": "Body/Nope", "property": "position.y", "keys": [[0, 1]]},
          {"path": "Body/Arm", "property": "float", "name": "Probe.missing", "keys": [[0, 1]]}]}],
      "layers": [{"name": "Base Layer", "states": [{"name": "swing", "clip": "swing"}]}]
    })");
    rt.frames(3);
    EXPECT_TRUE(fx.activeSelf());
    Transform& t = arm.transform();
    EXPECT_NEAR(t.localPosition().x, 3, 1e-4);
    EXPECT_EQ(t.localPosition().y, 5) << "axes the clip does not animate keep their values";
    EXPECT_EQ(t.localPosition().z, 2);
    rt.frames(3);
    EXPECT_NEAR(t.localPosition().x, 6, 1e-4);
    rt.frame(); // 0.7 s: x is well past 90 degrees, where Euler angles read back swap the other two
    EXPECT_TRUE(sameRotation(t.localRotation(), Transform::fromEuler({126, 30, 0})))
        << "the y angle the object had is kept, whatever the angles read back";
    // At 0.7 s each value follows from its keys: scale 1 + 2 * 0.7 = 2.4, level 0.7 and count 7.
    // The step curve holds 0 until its key at 0.5 and is 1 from there on.
    EXPECT_NEAR(t.localScale().z, 2.4f, 1e-4);
    EXPECT_EQ(t.localScale().x, 1);
    EXPECT_FALSE(fx.activeSelf());
    EXPECT_NEAR(armProbe.level, 0.7f, 1e-5);
    EXPECT_EQ(armProbe.count, 7) << "integer fields get the rounded value";
    EXPECT_TRUE(armProbe.lit);

    auto lines = log.lines();
    auto mentions = [&](const char* text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    // Seven frames have run, yet each missing target is reported once, not once per frame.
    EXPECT_EQ(mentions("Animator on 'Hero': no object at path 'Body/Nope' to animate"), 1);
    EXPECT_EQ(mentions("has the field 'Probe.missing'"), 1);

    t.setLocalEulerAngles({0, 90, 0}); // someone else turns it: their angles count from now on
    rt.frame();
    // At 0.8 s the curve gives 180 * 0.8 = 144 for x, and y is now the 90 set from outside instead
    // of the earlier 30.
    EXPECT_TRUE(sameRotation(t.localRotation(), Transform::fromEuler({144, 90, 0})));
}

TEST_F(AnimationTargets, TheClipPlayerComponentPlaysClipsByName) {
    auto& anim = body.addComponent<Animation>();
    Probe& probe = body.addComponent<Probe>();
    // Set before the first frame, or scoreAnim, first in the list, would start by itself.
    anim.playAutomatically = false;
    anim.clips = {clip(R"({"name": "scoreAnim", "length": 0.4,
                    "curves": [{"property": "scale.x", "keys": [[0, 1], [0.2, 1.5], [0.4, 1]]},
                               {"path": "Fx", "property": "active", "keys": [[0, true], [0.2, false]]}],
                    "events": [{"time": 0.4, "function": "ping"}]})"),
                  clip(R"({"name": "spin", "length": 1, "loop": true,
                    "curves": [{"property": "rotation.z", "keys": [[0, 0], [1, 360]]}]})")};
    rt.frames(2);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_EQ(body.transform().localScale().x, 1);

    EXPECT_TRUE(anim.play("scoreAnim"));
    EXPECT_TRUE(anim.isPlaying("scoreAnim"));
    // 0.2 s is the middle key: the scale is at its peak of 1.5 and Fx is hidden from that key on.
    rt.frames(2);
    EXPECT_NEAR(body.transform().localScale().x, 1.5f, 1e-5);
    EXPECT_FALSE(fx.activeSelf());
    // The clip ends at 0.4 s, where the last key and the event both sit. The event still fires
    // although playback stops in the same step.
    rt.frames(2);
    EXPECT_FALSE(anim.isPlaying()) << "a clip that does not loop stops at its end";
    EXPECT_NEAR(body.transform().localScale().x, 1, 1e-5) << "with its end pose";
    EXPECT_THAT(probe.calls, ElementsAre("ping()"));

    EXPECT_FALSE(anim.play("nope"));
    EXPECT_TRUE(log.contains("no clip named 'nope'"));

    callOperation(body, "Animation.play", {Value(std::string("spin"))});
    rt.frames(2);
    EXPECT_TRUE(anim.isPlaying("spin"));
    anim.stop();
    // Read after stop() and later compared exactly: nothing may write the rotation any more, not
    // even the same angle rebuilt with rounding.
    glm::quat stoppedAt = body.transform().localRotation();
    rt.frames(2);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_EQ(body.transform().localRotation(), stoppedAt) << "stopping keeps the pose";
}

TEST_F(AnimationTargets, PlayAutomaticallyStartsTheFirstClipOnEachActivation) {
    // Hidden before the component is added, so the automatic start cannot happen yet.
    body.setActive(false);
    auto& anim = body.addComponent<Animation>();
    anim.clips = {clip(R"({"name": "grow", "length": 1,
                    "curves": [{"property": "scale.y", "keys": [[0, 0], [1, 1]]}]})")};
    rt.frames(3);
    EXPECT_FALSE(anim.isPlaying()) << "a hidden object does not play";
    body.setActive(true);
    // Playback begins inside setActive, with no frame in between.
    EXPECT_TRUE(anim.isPlaying("grow"));
    rt.frames(5);
    EXPECT_NEAR(body.transform().localScale().y, 0.5f, 1e-5);
    body.setActive(false);
    EXPECT_FALSE(anim.isPlaying());
    body.setActive(true);
    // One frame gives 0.1. Resuming from the earlier 0.5 s would give 0.6.
    rt.frame();
    EXPECT_NEAR(body.transform().localScale().y, 0.1f, 1e-5) << "shown again, it starts over";
}

} // namespace
