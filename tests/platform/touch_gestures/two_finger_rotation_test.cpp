// The two-finger rotation recognizer fed frame by frame, alone and through the runtime's package.

#include "platform/touch_gestures.h"

#include "engine/core/runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using engine::GestureState;
using engine::TouchPhase;

/// Two fingers 200 px apart about (540, 960), the line turned by `degrees` from horizontal.
std::vector<engine::Touch> pair(float degrees, TouchPhase phase0 = TouchPhase::Moved,
                                TouchPhase phase1 = TouchPhase::Moved) {
    const float r = degrees / 57.29578f;
    // d is half the line, so finger 0 sits at c - d and finger 1 opposite it: pair(90) puts them
    // at about (540, 860) and (540, 1060).
    const glm::vec2 c{540, 960}, d{100 * std::cos(r), 100 * std::sin(r)};
    return {{0, c - d, {0, 0}, phase0}, {1, c + d, {0, 0}, phase1}};
}

// Keeps what a recognizer reports, in order, and adds up the turn. The handler captures this
// object's address, so a recorder must stay where it is while its recognizer can still report.
struct Recorder {
    std::vector<GestureState> states;
    float turned = 0;
    void attach(engine::TwoFingerRotationRecognizer& r) {
        r.recognized.add([this](engine::TwoFingerRotationRecognizer& g) {
            states.push_back(g.state());
            turned += g.deltaRotation();
        });
    }
};

} // namespace

// At 2 degrees a frame, frame 1 stays silent, frame 2 stands at 4 degrees and reports Began,
// frames 3 to 10 report Changed, and the lifted finger brings Ended. The sum is still 20, so the
// degrees held back under the threshold must be part of the reports.
TEST(TwoFingerRotation, ReportsTheTurnOfTheLineAfterTheThreshold) {
    struct Case {
        float step; // degrees per frame
        int frames;
        float turned; // what the reports add up to
        std::vector<GestureState> states;
    };
    const Case cases[] = {
        {2,
         10,
         20,
         {GestureState::Began, GestureState::Changed, GestureState::Changed, GestureState::Changed,
          GestureState::Changed, GestureState::Changed, GestureState::Changed, GestureState::Changed,
          GestureState::Changed, GestureState::Ended}},
        {-10,
         3,
         -30,
         {GestureState::Began, GestureState::Changed, GestureState::Changed, GestureState::Ended}},
        {0.5f, 4, 0, {}}, // 2 degrees in all: under the 3-degree threshold, nothing is reported
    };
    for (const Case& c : cases) {
        engine::TwoFingerRotationRecognizer r;
        Recorder rec;
        rec.attach(r);
        r.update(pair(0, TouchPhase::Began, TouchPhase::Began));
        for (int i = 1; i <= c.frames; ++i)
            r.update(pair(c.step * static_cast<float>(i)));
        // One lifted finger is enough to end the gesture. The angle repeats that of the last
        // frame, so the end adds no turn.
        r.update(pair(c.step * static_cast<float>(c.frames), TouchPhase::Ended, TouchPhase::Stationary));
        EXPECT_EQ(rec.states, c.states) << c.step;
        EXPECT_NEAR(rec.turned, c.turned, 1e-3) << c.step;
        EXPECT_EQ(r.state(), c.states.empty() ? GestureState::Possible : GestureState::Ended) << c.step;
    }
}

// An angle from atan2 reads 185 degrees as -175, so a plain difference from 180 would be -355. The
// step has to be wrapped to 5 degrees for the sum to reach 20.
TEST(TwoFingerRotation, CrossingTheHalfTurnKeepsCounting) {
    engine::TwoFingerRotationRecognizer r;
    Recorder rec;
    rec.attach(r);
    r.update(pair(170, TouchPhase::Began, TouchPhase::Began));
    for (float a : {175.f, 180.f, 185.f, 190.f})
        r.update(pair(a));
    EXPECT_NEAR(rec.turned, 20, 1e-3);
    EXPECT_NEAR(r.totalRotation(), 20, 1e-3);
}

TEST(TwoFingerRotation, LostOrBrokenFingersCancelAndTheNextPairStartsClean) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<engine::Touch> lastFrame;
    };
    auto cancelled = pair(20, TouchPhase::Cancelled);
    auto notANumber = pair(20);
    notANumber[1].position.x = nan;
    auto jump = pair(160); // 150 degrees in one frame: a finger swapped, not a twist
    const Case cases[] = {
        {"cancelled", cancelled},
        {"vanished without an up", {pair(20)[0]}},
        {"no number", notANumber},
        {"jump", jump},
    };
    for (const Case& c : cases) {
        engine::TwoFingerRotationRecognizer r;
        Recorder rec;
        rec.attach(r);
        r.update(pair(0, TouchPhase::Began, TouchPhase::Began));
        // Ten degrees is past the threshold, so the broken frame meets a gesture that has already
        // begun and must report its cancellation.
        r.update(pair(10));
        r.update(c.lastFrame);
        ASSERT_FALSE(rec.states.empty()) << c.what;
        EXPECT_EQ(rec.states.back(), GestureState::Cancelled) << c.what;
        // A new pair afterwards begins from its own start, not from the broken one.
        r.update(pair(90, TouchPhase::Began, TouchPhase::Began));
        // The new pair reuses ids 0 and 1. Measured from its own start at 90 the turn is 5
        // degrees; measured from the old pair's 10 degrees it would be 85.
        r.update(pair(95));
        EXPECT_EQ(rec.states.back(), GestureState::Began) << c.what;
        EXPECT_NEAR(r.deltaRotation(), 5, 1e-3) << c.what;
    }
}

TEST(TwoFingerRotation, TenFingersFollowTheFirstTwoAndFingersOnOnePointWait) {
    engine::TwoFingerRotationRecognizer r;
    Recorder rec;
    rec.attach(r);
    std::vector<engine::Touch> ten = pair(0, TouchPhase::Began, TouchPhase::Began);
    for (int id = 2; id < 10; ++id)
        ten.push_back({id, {100.f * static_cast<float>(id), 100}, {0, 0}, TouchPhase::Began});
    r.update(ten);
    EXPECT_EQ(r.firstFinger(), 0);
    EXPECT_EQ(r.secondFinger(), 1);
    auto turned = pair(30);
    // Fingers 2 to 9 are sent again where they were and still in phase Began, which must not
    // restart the gesture of the first two.
    turned.insert(turned.end(), ten.begin() + 2, ten.end());
    r.update(turned);
    EXPECT_NEAR(rec.turned, 30, 1e-3);

    engine::TwoFingerRotationRecognizer same;
    same.update({{0, {500, 500}, {0, 0}, TouchPhase::Began}, {1, {500, 500}, {0, 0}, TouchPhase::Began}});
    EXPECT_EQ(same.firstFinger(), -1); // no angle between fingers on one point
}

TEST(TouchGestures, ThePackageFeedsRegisteredRecognizersEachFrameUntilTheyAreDropped) {
    engine::Runtime rt;
    engine::installTouchGestures(rt);
    auto r = std::make_shared<engine::TwoFingerRotationRecognizer>();
    Recorder rec;
    rec.attach(*r);
    EXPECT_TRUE(engine::TouchGestures::add(r));
    EXPECT_TRUE(engine::TouchGestures::add(r));
    EXPECT_EQ(engine::TouchGestures::count(), 1);

    rt.input().touchBegin(0, {440, 960});
    rt.input().touchBegin(1, {640, 960});
    // This frame fixes the horizontal start line from which the next frame's turn is measured.
    rt.frame();
    rt.input().touchMove(1, {640, 1060}); // the line turns by atan(100 / 200) = 26.57 degrees
    rt.frame();
    EXPECT_EQ(rec.states, std::vector<GestureState>{GestureState::Began});
    EXPECT_NEAR(rec.turned, 26.565f, 1e-2);

    r.reset(); // the owner lets go; the package held only a weak reference
    EXPECT_EQ(engine::TouchGestures::count(), 0);
    rt.frame();
}

// The add call takes no runtime, so a package left installed by an earlier test's runtime would
// make it succeed and fail this test.
TEST(TouchGestures, WithoutThePackageRegistrationIsRefused) {
    engine::Runtime rt;
    auto r = std::make_shared<engine::TwoFingerRotationRecognizer>();
    EXPECT_FALSE(engine::TouchGestures::add(r));
}
