/*
 * Steps an AnimatorInstance built from the hero controller through fixed time steps and checks
 * which clip events and sampled values each update leaves behind. Every test builds its own
 * animator, so play time starts afresh. The fired list covers the last update alone, which is why
 * it is compared before the next step. Expected times are sums of the steps so far.
 */
#include "hero_controller.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace engine {
namespace {

using fixtures::heroController;

// The events of the last update as "function(argument)" strings.
std::vector<std::string> fired(const AnimatorInstance& animator) {
    std::vector<std::string> out;
    for (const auto& f : animator.firedEvents()) {
        std::string text = f.event->function + "(";
        // get_if yields null unless that alternative is held, so at most one of the two lines adds
        // text. An argument of another kind leaves the parentheses empty.
        if (auto* i = std::get_if<int>(&f.event->argument)) text += std::to_string(*i);
        if (auto* s = std::get_if<std::string>(&f.event->argument)) text += *s;
        out.push_back(text + ")");
    }
    return out;
}

using Events = std::vector<std::string>;

TEST(AnimatorEvents, EachEventFiresOnceAsPlayPassesIt) {
    AnimatorInstance animator(heroController());
    animator.update(0.1f);
    EXPECT_EQ(fired(animator), Events{"idleStart()"}); // the event at 0 belongs to the first step
    animator.update(0.1f);
    EXPECT_EQ(fired(animator), Events{});
    animator.update(0.3f); // lands exactly on 0.5
    EXPECT_EQ(fired(animator), Events{"half(7)"});
    animator.update(0.2f);
    EXPECT_EQ(fired(animator), Events{});
    animator.update(0.4f); // wraps: the loop's start comes round again
    EXPECT_EQ(fired(animator), Events{"idleStart()"});
    EXPECT_EQ(animator.firedEvents()[0].clip->name, "idle");
}

TEST(AnimatorEvents, ALargeStepReportsEveryEventItSkipsOver) {
    AnimatorInstance animator(heroController());
    animator.update(2.3f);
    // Idle loops every second with events at 0 and 0.5, so 2.3 s covers 0, 0.5, 1, 1.5 and 2,
    // reported in play order.
    EXPECT_EQ(fired(animator), (Events{"idleStart()", "half(7)", "idleStart()", "half(7)", "idleStart()"}));
    animator.update(0.3f);
    EXPECT_EQ(fired(animator), Events{"half(7)"});
}

TEST(AnimatorEvents, AOneShotStateFiresItsEventsOnceThenHandsOver) {
    AnimatorInstance animator(heroController());
    animator.update(0.1f);
    animator.setTrigger("hit");
    animator.update(0.1f); // idle -> attack; attack has not played yet
    EXPECT_EQ(fired(animator), Events{});
    animator.update(0.6f); // passes strike at 0.25, then the exit time
    EXPECT_EQ(fired(animator), Events{"strike(left)"});
    EXPECT_TRUE(animator.isName("idle"));
    // The step that ended attack left idle at its start without firing the event at 0; the first
    // step idle plays itself does.
    animator.update(0.1f); // idle begins anew with its start event
    EXPECT_EQ(fired(animator), Events{"idleStart()"});
}

TEST(AnimatorEvents, PlayingAStateAgainRepeatsItsEvents) {
    AnimatorInstance animator(heroController());
    animator.play("attack");
    animator.update(0.3f);
    EXPECT_EQ(fired(animator), Events{"strike(left)"});
    animator.play("attack", 0, 0.2f); // 0.1 s: before the strike
    animator.update(0.2f);
    EXPECT_EQ(fired(animator), Events{"strike(left)"});
}

TEST(AnimatorEvents, SampledValuesFollowTheCurrentState) {
    AnimatorInstance animator(heroController());
    animator.update(0.25f);
    ASSERT_EQ(animator.values().size(), 1u);
    EXPECT_EQ(animator.values()[0].target->property, ClipProperty::PositionX);
    EXPECT_NEAR(animator.values()[0].value, 2.5f, 1e-4);
    animator.play("attack");
    animator.update(0.2f);
    // Still one value: idle's position.x is gone once attack is the state being sampled.
    ASSERT_EQ(animator.values().size(), 1u);
    EXPECT_EQ(animator.values()[0].target->path, "Sword");
    EXPECT_EQ(animator.values()[0].value, 1.0f);
    animator.update(0.25f);
    EXPECT_EQ(animator.values()[0].value, 0.0f);
}

} // namespace
} // namespace engine
