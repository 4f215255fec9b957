/*
 * Checks when a layer leaves its state: on parameter conditions, on exit times, through
 * transitions from any state, and after a duration. Tests use the hero controller or a small one
 * written as JSON beside the checks, so the numbers can be followed on the spot. Each sets
 * parameters, calls update and reads the resulting state, since parameters alone switch nothing.
 * Steps are sized to stop just before and just after the moment in question.
 */
#include "hero_controller.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace engine {
namespace {

using fixtures::controllerFrom;
using fixtures::heroController;

// Each row names a parameter change and the state that the next update must reach from idle.
TEST(AnimatorTransitions, EachKindOfConditionLeadsToItsState) {
    struct Case {
        const char* name;
        std::function<void(AnimatorInstance&)> set;
        const char* expected;
    };
    const Case cases[] = {
        {"nothing set", [](AnimatorInstance&) {}, "Base Layer.idle"},
        {"trigger", [](AnimatorInstance& a) { a.setTrigger("hit"); }, "Base Layer.attack"},
        {"bool true", [](AnimatorInstance& a) { a.setBool("walk", true); }, "Base Layer.walk"},
        {"int equals", [](AnimatorInstance& a) { a.setInteger("pose", 1); }, "Base Layer.pose1"},
        {"int greater (listed before not-equals)", [](AnimatorInstance& a) { a.setInteger("pose", 7); },
         "Base Layer.big"},
        {"int not-equals", [](AnimatorInstance& a) { a.setInteger("pose", 3); }, "Base Layer.other"},
        {"float greater", [](AnimatorInstance& a) { a.setFloat("speed", 2); }, "Base Layer.fast"},
        {"float less", [](AnimatorInstance& a) { a.setFloat("speed", 0.2f); }, "Base Layer.slow"},
        {"float in between", [](AnimatorInstance& a) { a.setFloat("speed", 1.5f); }, "Base Layer.idle"},
        {"by hash", [](AnimatorInstance& a) { a.setBool(hashOf("walk"), true); }, "Base Layer.walk"},
    };
    for (const auto& c : cases) {
        // A new animator per case keeps parameters set by one row from deciding the next.
        AnimatorInstance animator(heroController());
        animator.update(0.1f);
        c.set(animator);
        animator.update(0.1f);
        // The case name is printed on failure, as the line number is the same for all rows.
        EXPECT_TRUE(animator.isName(c.expected)) << c.name;
    }
}

TEST(AnimatorTransitions, TakingATransitionConsumesItsTrigger) {
    AnimatorInstance animator(heroController());
    animator.setTrigger("hit");
    EXPECT_TRUE(animator.isTriggerSet("hit"));
    animator.update(0.1f);
    EXPECT_TRUE(animator.isName("attack"));
    EXPECT_FALSE(animator.isTriggerSet("hit"));
    animator.update(0.6f); // attack ends at its exit time and goes back to idle...
    EXPECT_TRUE(animator.isName("idle"));
    // Were the trigger still set, this step would lead from idle to attack again.
    animator.update(0.1f); // ...and stays there: the trigger was used up
    EXPECT_TRUE(animator.isName("idle"));
}

TEST(AnimatorTransitions, AnUnusedTriggerWaitsUntilAStateTestsItOrItIsReset) {
    AnimatorInstance animator(heroController());
    animator.setBool("walk", true);
    animator.update(0.1f);
    ASSERT_TRUE(animator.isName("walk"));
    animator.setTrigger("hit"); // walk has no transition on "hit"
    animator.update(0.1f);
    EXPECT_TRUE(animator.isTriggerSet("hit"));
    animator.setBool("walk", false);
    // The trigger is still set while this update moves walk to idle, yet attack is not reached: a
    // state entered in an update does not have its own transitions tested until the next one.
    animator.update(0.1f);
    EXPECT_TRUE(animator.isName("idle"));
    animator.update(0.1f);
    EXPECT_TRUE(animator.isName("attack"));

    AnimatorInstance second(heroController());
    second.setTrigger("hit");
    second.resetTrigger("hit");
    second.update(0.1f);
    EXPECT_TRUE(second.isName("idle"));
}

TEST(AnimatorTransitions, BoolConditionsGoBothWays) {
    AnimatorInstance animator(heroController());
    animator.setBool("walk", true);
    animator.update(0.1f);
    EXPECT_TRUE(animator.isName("walk"));
    // With "walk" still true nothing leads out of walk, so the state must hold and not flip back
    // on each update.
    animator.update(0.1f);
    EXPECT_TRUE(animator.isName("walk"));
    animator.setBool("walk", false);
    animator.update(0.1f);
    EXPECT_TRUE(animator.isName("idle"));
}

TEST(AnimatorTransitions, ExitTimeOfAOneShotState) {
    AnimatorInstance animator(heroController());
    animator.play("attack");
    animator.update(0.3f); // 0.6 of the 0.5 s clip
    EXPECT_TRUE(animator.isName("attack"));
    EXPECT_NEAR(animator.normalizedTime(), 0.6f, 1e-5);
    animator.update(0.3f); // passes 1.0
    EXPECT_TRUE(animator.isName("idle"));
    // The step ran to 0.6 s, 0.1 s beyond the clip's end, but idle starts at 0: the surplus is not
    // carried into the next state.
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f);
}

// A looping state's exit time below 1 is a moment offered once per loop: a condition that becomes
// true just after it waits for the same moment of the next loop.
TEST(AnimatorTransitions, ExitTimeOfALoopIsOfferedOncePerLoop) {
    auto controller = controllerFrom(R"({"name": "spinner", "parameters": [{"name": "stop", "type": "bool"}],
      "clips": [{"name": "spin", "length": 1, "loop": true}],
      "layers": [{"name": "Base Layer", "states": [{"name": "spin", "clip": "spin"}, {"name": "done"}],
        "transitions": [{"from": "spin", "to": "done", "exitTime": 0.75,
                         "conditions": [{"parameter": "stop"}]}]}]})");
    AnimatorInstance animator(controller);
    animator.update(0.8f); // passes 0.75 with "stop" false
    EXPECT_TRUE(animator.isName("spin"));
    animator.setBool("stop", true);
    // "stop" has been true since 0.8, yet passing 0.75 earlier does not count afterwards; the
    // condition has to hold in the step that crosses the moment.
    animator.update(0.9f); // 1.7: before the next 0.75
    EXPECT_TRUE(animator.isName("spin"));
    // The step from 1.7 to 1.8 crosses 1.75, the second loop's exit moment, with "stop" true.
    animator.update(0.1f); // 1.8
    EXPECT_TRUE(animator.isName("done"));
}

TEST(AnimatorTransitions, ExitTimeAfterSeveralPassesAndWithoutConditions) {
    // An exit time above 1 counts passes from the state's start and is not repeated per loop: 2.5
    // passes of a 0.5 s clip is 1.25 s. Without conditions, reaching it is enough.
    auto controller = controllerFrom(R"({"name": "waves",
      "clips": [{"name": "wave", "length": 0.5, "loop": true}],
      "layers": [{"name": "Base Layer", "states": [{"name": "wave", "clip": "wave"}, {"name": "rest"}],
        "transitions": [{"from": "wave", "to": "rest", "exitTime": 2.5}]}]})");
    AnimatorInstance animator(controller);
    animator.update(1.2f); // 2.4 passes
    EXPECT_TRUE(animator.isName("wave"));
    // 1.3 s in total is 2.6 passes, beyond 2.5.
    animator.update(0.1f);
    EXPECT_TRUE(animator.isName("rest"));
}

TEST(AnimatorTransitions, AnyStateTransitionsLeaveEveryState) {
    AnimatorInstance animator(heroController());
    animator.setBool("walk", true);
    animator.update(0.1f);
    ASSERT_TRUE(animator.isName("walk"));
    // "walk" stays true, so walk's own way back to idle is closed and the change must come from a
    // transition that applies to any state.
    animator.setInteger("pose", -1);
    animator.update(0.1f);
    EXPECT_TRUE(animator.isName("idle"));
}

TEST(AnimatorTransitions, AnyStateTransitionsComeFirstAndMayRefuseTheirOwnTarget) {
    // The any-state entries are listed after a's own transition on the same trigger, so list order
    // cannot explain why c wins. States without a clip still count time, one second to a pass.
    auto controller = controllerFrom(R"({"name": "any",
      "parameters": [{"name": "go", "type": "trigger"}, {"name": "again", "type": "trigger"}],
      "layers": [{"name": "Base Layer", "states": [{"name": "a"}, {"name": "b"}, {"name": "c"}, {"name": "d"}],
        "transitions": [
          {"from": "a", "to": "b", "conditions": [{"parameter": "go"}]},
          {"from": "*", "to": "c", "conditions": [{"parameter": "go"}], "toSelf": false},
          {"from": "*", "to": "d", "conditions": [{"parameter": "again"}]}]}]})");
    AnimatorInstance animator(controller);
    animator.setTrigger("go");
    animator.update(0.1f);
    EXPECT_TRUE(animator.isName("c")); // not b: any-state transitions are tried before the state's own
    // Lets c run to 0.3 so that a restart would show: 0.4 after the next step means it played on,
    // 0 would mean it was entered anew.
    animator.update(0.3f);
    animator.setTrigger("go");
    animator.update(0.1f);
    EXPECT_TRUE(animator.isName("c"));
    EXPECT_NEAR(animator.normalizedTime(), 0.4f, 1e-5); // not restarted
    EXPECT_TRUE(animator.isTriggerSet("go"));           // and not consumed
    // The refused trigger is still set. Left that way, it would pull the animator from d back to
    // c, since toSelf only bars c from itself.
    animator.resetTrigger("go");

    animator.setTrigger("again");
    animator.update(0.1f);
    ASSERT_TRUE(animator.isName("d"));
    animator.update(0.3f);
    animator.setTrigger("again"); // may transition to itself: d starts over
    animator.update(0.1f);
    EXPECT_TRUE(animator.isName("d"));
    // Without "toSelf": false the target may be the current state, so the time falls from 0.3 to 0
    // and does not go on to 0.4.
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.0f);
}

TEST(AnimatorTransitions, ADurationDelaysTheSwitchWhileTheSourcePlaysOn) {
    // The duration holds back the switch, and the offset is the normalized time at which b then
    // starts.
    auto controller = controllerFrom(R"({"name": "fade", "parameters": [{"name": "go", "type": "trigger"}],
      "clips": [{"name": "a", "length": 1, "loop": true}],
      "layers": [{"name": "Base Layer", "states": [{"name": "a", "clip": "a"}, {"name": "b"}],
        "transitions": [{"from": "a", "to": "b", "duration": 0.25, "offset": 0.5,
                         "conditions": [{"parameter": "go"}]}]}]})");
    AnimatorInstance animator(controller);
    animator.update(0.1f);
    animator.setTrigger("go");
    // This step only starts the transition; its 0.1 s does not count towards the duration.
    // Otherwise the following 0.2 s would make 0.3 and finish it too early.
    animator.update(0.1f);
    EXPECT_TRUE(animator.isInTransition());
    EXPECT_TRUE(animator.isName("a"));
    EXPECT_FALSE(animator.isTriggerSet("go")); // consumed when the transition starts
    animator.update(0.2f);
    EXPECT_TRUE(animator.isName("a"));
    // The source keeps its own clock during the transition: 0.1 + 0.1 + 0.2 = 0.4.
    EXPECT_NEAR(animator.normalizedTime(), 0.4f, 1e-5);
    // 0.2 + 0.05 reaches the duration of 0.25, and reaching it is enough to complete the switch.
    // From here b is current, at its offset of 0.5.
    animator.update(0.05f);
    EXPECT_FALSE(animator.isInTransition());
    EXPECT_TRUE(animator.isName("b"));
    EXPECT_FLOAT_EQ(animator.normalizedTime(), 0.5f);
}

} // namespace
} // namespace engine
