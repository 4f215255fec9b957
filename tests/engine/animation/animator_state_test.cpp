/*
 * Exercises the state side of AnimatorInstance: looking states up by name or hash, parameters,
 * speed, enabling, reset, layer blending and the behaviours called on enter and exit. A test sets
 * parameters or calls play, steps time with update, then reads the state, values, log or recorded
 * calls. play switches states at once, while parameters and triggers take effect in a later
 * update. The order of callbacks is part of what is checked, so the behaviour tests compare the
 * whole call list.
 */
#include "engine/animation/name_hash.h"
#include "engine/core/log.h"
#include "hero_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using fixtures::heroController;

TEST(NameHash, IsFnv1a32AsASignedInteger) {
    // The expected constants all have their top bit set, so as signed 32-bit integers they are
    // negative; the cast keeps the bits and makes both sides the same type.
    EXPECT_EQ(hashOf(""), static_cast<std::int32_t>(0x811c9dc5u));
    EXPECT_EQ(hashOf("a"), static_cast<std::int32_t>(0xe40c292cu));
    EXPECT_EQ(hashOf("foobar"), static_cast<std::int32_t>(0xbf9cf968u));
    // A hash that could not be computed in a constant expression would stop the build here, not
    // fail a test at run time.
    static_assert(hashOf("base.idle") == hashOf(std::string_view("base.idle")), "usable at compile time");
}

TEST(AnimatorState, ReportsTheCurrentStateByNameAndHash) {
    AnimatorInstance animator(heroController());
    // Before the first update the layers already stand in their default states.
    EXPECT_TRUE(animator.isName("Base Layer.idle"));
    EXPECT_TRUE(animator.isName("idle"));
    EXPECT_FALSE(animator.isName("Base Layer.walk"));
    // A path must carry the layer's own name: layer 0 is "Base Layer", and "base" belongs to layer
    // 1, as the check on "base.rest" below shows.
    EXPECT_FALSE(animator.isName("base.idle"));
    EXPECT_EQ(animator.fullPathHash(), hashOf("Base Layer.idle"));
    EXPECT_EQ(animator.shortNameHash(), hashOf("idle"));
    EXPECT_TRUE(animator.isName("base.rest", 1));

    StateInfo recorded = animator.currentState();
    animator.setBool("walk", true);
    animator.update(0.1f);
    EXPECT_TRUE(recorded.isName("Base Layer.idle")); // a snapshot does not follow the animator
    EXPECT_TRUE(animator.currentState().isName("Base Layer.walk"));
    EXPECT_EQ(animator.currentStateDef().fullPath, "Base Layer.walk");
}

TEST(AnimatorState, PlaysAStateByNameOrHashAtOnce) {
    AnimatorInstance animator(heroController());
    EXPECT_TRUE(animator.play("walk"));
    EXPECT_TRUE(animator.isName("Base Layer.walk"));
    EXPECT_TRUE(animator.play("Base Layer.attack", 0, 0.5f));
    EXPECT_TRUE(animator.isName("attack"));
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.5f);
    EXPECT_TRUE(animator.play(hashOf("Base Layer.pose1")));
    EXPECT_TRUE(animator.isName("pose1"));
    EXPECT_TRUE(animator.play("base.hold")); // found in layer 1 by its full path
    EXPECT_TRUE(animator.isName("base.hold", 1));
    // Each layer keeps its own current state, so starting hold in layer 1 leaves pose1 running in
    // layer 0.
    EXPECT_TRUE(animator.isName("pose1"));

    LogCapture log;
    EXPECT_FALSE(animator.play("fly"));
    // With a layer given, the search stays in that layer. A failed play returns false and leaves
    // the current state alone.
    EXPECT_FALSE(animator.play("hold", 0)); // hold lives in layer 1 only
    EXPECT_TRUE(animator.isName("pose1"));
    EXPECT_TRUE(log.hasLine("Animator 'hero': no state 'fly' to play"));
}

TEST(AnimatorState, ParametersReadBackAndBadNamesAreLoggedOnce) {
    AnimatorInstance animator(heroController());
    EXPECT_FLOAT_EQ(animator.getFloat("speed"), 1.0f); // the default
    animator.setFloat("speed", 0.75f);
    animator.setInteger(hashOf("pose"), 4);
    animator.setBool("walk", true);
    EXPECT_FLOAT_EQ(animator.getFloat(hashOf("speed")), 0.75f);
    EXPECT_EQ(animator.getInteger("pose"), 4);
    EXPECT_TRUE(animator.getBool(hashOf("walk")));

    LogCapture log;
    animator.setBool("missing", true);
    animator.setBool("missing", true);
    // Reading an unknown parameter gives false and, like the second setBool, adds no further log
    // line for the same name.
    EXPECT_FALSE(animator.getBool("missing"));
    animator.setInteger("speed", 3); // a float, not an int
    EXPECT_FLOAT_EQ(animator.getFloat("speed"), 0.75f);
    animator.setTrigger(hashOf("nope"));
    // Comparing the complete list proves the "once" part: five bad calls leave three lines. For an
    // unknown hash there is no name to print, so the number itself is logged.
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "Animator 'hero': parameter 'missing' does not exist",
                               "Animator 'hero': parameter 'speed' is float, not int",
                               "Animator 'hero': parameter with hash " + std::to_string(hashOf("nope")) +
                                   " does not exist",
                           }));
}

TEST(AnimatorState, SpeedMultipliesTheStateRateAndTheSpeedParameter) {
    AnimatorInstance animator(heroController());
    animator.setSpeed(2);
    animator.update(0.1f);
    EXPECT_NEAR(animator.normalizedTime(), 0.2f, 1e-5);
    animator.setFloat("rate", 1.5f); // idle's speed parameter
    animator.update(0.1f);
    // The factors multiply: 0.1 s * 2 (animator) * 1.5 (rate) advances the 1 s clip by 0.3, from
    // 0.2 to 0.5.
    EXPECT_NEAR(animator.normalizedTime(), 0.5f, 1e-5);
    // The state's reported speed leaves out the animator's own factor of 2; with it the result
    // would be 3.
    EXPECT_FLOAT_EQ(animator.currentState().speed, 1.5f);
    ASSERT_FALSE(animator.values().empty());
    EXPECT_NEAR(animator.values()[0].value, 5.0f, 1e-4);
    animator.setSpeed(0);
    // At speed 0 even a whole second moves nothing, so the time stays at 0.5.
    animator.update(1);
    EXPECT_NEAR(animator.normalizedTime(), 0.5f, 1e-5);
}

TEST(AnimatorState, DisabledAnimatorStandsStillAndReportsNothing) {
    AnimatorInstance animator(heroController());
    animator.update(0.2f);
    animator.setEnabled(false);
    animator.setTrigger("hit");
    animator.update(0.6f);
    // The results of the earlier update at 0.2 s must not linger: a disabled update leaves both
    // lists empty.
    EXPECT_TRUE(animator.values().empty());
    EXPECT_TRUE(animator.firedEvents().empty());
    EXPECT_TRUE(animator.isName("idle"));
    EXPECT_NEAR(animator.normalizedTime(), 0.2f, 1e-5);
    animator.setEnabled(true);
    animator.update(0.1f);
    // The trigger set while disabled was kept, so the first update after enabling takes the
    // transition to attack.
    EXPECT_TRUE(animator.isName("attack"));
}

TEST(AnimatorState, ResetReturnsToTheDefaults) {
    AnimatorInstance animator(heroController());
    animator.setFloat("speed", 2);
    animator.update(0.1f);
    animator.update(0.1f);
    // Reset can only be shown to work from a state other than the default, so the test stops here
    // if speed 2 did not lead to fast.
    ASSERT_TRUE(animator.isName("fast"));
    animator.reset();
    EXPECT_TRUE(animator.isName("idle"));
    EXPECT_FLOAT_EQ(animator.getFloat("speed"), 1.0f);
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f);
}

TEST(AnimatorState, HigherLayersBlendOverLayerZeroByWeight) {
    AnimatorInstance animator(heroController());
    animator.play("base.hold");
    animator.update(0.25f);
    ASSERT_EQ(animator.values().size(), 1u); // both animate position.x of the object itself
    // Layer 1 starts with weight 0.5 and holds 20, while idle gives 2.5 at 0.25 s: 2.5 + 17.5 *
    // 0.5 = 11.25.
    EXPECT_NEAR(animator.values()[0].value, 2.5f + (20 - 2.5f) * 0.5f, 1e-4);
    animator.setLayerWeight(1, 1);
    // A step of zero moves no time but samples and blends again, which is what makes the new
    // weight visible in values().
    animator.update(0);
    EXPECT_NEAR(animator.values()[0].value, 20, 1e-4);
    animator.setLayerWeight(1, 0);
    animator.update(0);
    EXPECT_NEAR(animator.values()[0].value, 2.5f, 1e-4);
}

// Records every callback as "enter idle", "exit idle", ...; may switch state from its enter.
class RecordingBehaviour : public StateBehaviour {
  public:
    // The log is held by reference and shared by several behaviours, so the vector must outlive
    // each of them.
    RecordingBehaviour(std::vector<std::string>& log, std::string label)
        : log_(log), label_(std::move(label)) {}
    void onStateEnter(AnimatorInstance& animator, const StateInfo&, int layer) override {
        // Recorded before play is called, so that callbacks set off by that play land after this
        // line in the log.
        log_.push_back("enter " + label_ + (layer ? " (layer 1)" : ""));
        if (!playOnEnter.empty()) animator.play(playOnEnter);
    }
    void onStateExit(AnimatorInstance& animator, const StateInfo&, int layer) override {
        log_.push_back("exit " + label_ + (layer ? " (layer 1)" : ""));
        if (!playOnExit.empty()) animator.play(playOnExit);
    }
    // Left empty, these two make the behaviour a pure recorder. Tests fill them in through the
    // pointer that attach returns.
    std::string playOnEnter;
    std::string playOnExit;

  private:
    std::vector<std::string>& log_;
    std::string label_;
};

// Gives each test one animator and one shared call log. Behaviours must be attached before the
// first update if they are to hear the default state being entered.
class AnimatorBehaviours : public ::testing::Test {
  protected:
    // The animator and the caller share the behaviour, so a test may drop the result or keep
    // configuring it. Attaching twice to one state keeps both, called in the order they were
    // attached.
    std::shared_ptr<RecordingBehaviour> attach(const char* state, const std::string& label, int layer = 0) {
        auto b = std::make_shared<RecordingBehaviour>(calls, label);
        EXPECT_TRUE(animator.addBehaviour(layer, state, b));
        return b;
    }
    // Declared before the animator on purpose or not, the order matters: members are destroyed in
    // reverse, so the animator goes before the log its behaviours refer to.
    std::vector<std::string> calls;
    AnimatorInstance animator{heroController()};
};

TEST_F(AnimatorBehaviours, ExitOfTheOldStateComesBeforeEnterOfTheNew) {
    attach("idle", "idle");
    attach("attack", "attack");
    attach("attack", "attack2");
    attach("walk", "walk");
    attach("hold", "hold", 1);
    animator.update(0.1f); // the default states are entered on the first update
    animator.setTrigger("hit");
    animator.update(0.1f);
    animator.update(0.5f); // attack's exit time
    animator.play("walk");
    animator.play("Base Layer.walk"); // playing the current state starts it over
    // Layer 1 leaves its default state rest here, but no behaviour is attached to rest, so the log
    // shows no exit for it.
    animator.play("base.hold");
    EXPECT_EQ(calls,
              (std::vector<std::string>{"enter idle", "exit idle", "enter attack", "enter attack2",
                                        "exit attack", "exit attack2", "enter idle", "exit idle",
                                        "enter walk", "exit walk", "enter walk", "enter hold (layer 1)"}));
}

TEST_F(AnimatorBehaviours, PlayBeforeTheFirstUpdateEntersOnlyTheNewState) {
    attach("idle", "idle");
    attach("pose1", "pose1");
    animator.play("pose1");
    animator.update(0.1f);
    // Idle was the default but had not been entered yet, so replacing it early gives it neither an
    // enter nor an exit.
    EXPECT_EQ(calls, (std::vector<std::string>{"enter pose1"}));
}

TEST_F(AnimatorBehaviours, AnEnterCallbackThatPlaysAnotherStateWins) {
    attach("idle", "idle");
    // Attack is already the current state when this callback runs, so its play("walk") leaves
    // attack at once, within the same update that entered it.
    attach("attack", "attack")->playOnEnter = "walk";
    attach("attack", "attack2");
    attach("walk", "walk");
    animator.update(0.1f);
    animator.setTrigger("hit");
    animator.update(0.1f);
    EXPECT_TRUE(animator.isName("walk"));
    // attack2 heard no enter (attack was already over), so it hears no exit either.
    EXPECT_EQ(calls, (std::vector<std::string>{"enter idle", "exit idle", "enter attack", "exit attack",
                                               "enter walk"}));
}

TEST_F(AnimatorBehaviours, AnExitCallbackThatPlaysAnotherStateRedirectsTheSwitch) {
    // The redirect comes while idle is being left for attack. Both idle behaviours still hear
    // exactly one exit, and attack is never entered.
    attach("idle", "idle")->playOnExit = "walk";
    attach("idle", "idle2");
    attach("attack", "attack");
    attach("walk", "walk");
    animator.update(0.1f);
    animator.setTrigger("hit");
    animator.update(0.1f);
    EXPECT_TRUE(animator.isName("walk"));
    EXPECT_EQ(calls, (std::vector<std::string>{"enter idle", "enter idle2", "exit idle", "exit idle2",
                                               "enter walk"}));
}

TEST_F(AnimatorBehaviours, CreatedFromTheDescriptionsOfTheController) {
    // A behaviour may be described by a bare string, which is its type, or by an object with a
    // type and fields. Neither state has a clip, and transitions still work.
    auto controller =
        fixtures::controllerFrom(R"({"name": "hopper", "parameters": [{"name": "jump", "type": "trigger"}],
      "layers": [{"name": "Base Layer", "states": [
          {"name": "wait", "behaviours": ["waitJump"]},
          {"name": "jumping", "behaviours": [{"type": "jump", "fields": {"speed": 0.25}}, "unknown"]}],
        "transitions": [{"from": "wait", "to": "jumping", "conditions": [{"parameter": "jump"}]}]}]})");
    AnimatorInstance hopper(controller);
    hopper.createBehaviours(
        [&](const BehaviourDef& behaviourDef, const StateDef& state, int) -> std::shared_ptr<StateBehaviour> {
            // Returning null declines a description. That is why jumping, state 1 of layer 0, ends
            // up with one behaviour although two are listed.
            if (behaviourDef.type == "unknown") return nullptr;
            std::string label = behaviourDef.type + "@" + state.name;
            if (behaviourDef.fields.contains("speed"))
                label += " speed " + std::to_string(behaviourDef.fields["speed"].get<double>());
            return std::make_shared<RecordingBehaviour>(calls, label);
        });
    EXPECT_EQ(hopper.behaviours(0, 1).size(), 1u);
    hopper.update(0.1f);
    hopper.setTrigger("jump");
    hopper.update(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"enter waitJump@wait", "exit waitJump@wait",
                                               "enter jump@jumping speed 0.250000"}));
}

} // namespace
} // namespace engine
