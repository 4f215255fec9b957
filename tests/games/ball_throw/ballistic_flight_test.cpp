// The launch speeds of the ball's flight: a proper throw lands where it was aimed; a throw that
// can't be flown (no distance, no gravity, an angle without range, values not finite) stays put.
#include "games/ball_throw/ballistic_flight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(BallisticLaunch, TheArcComesBackToTheLaunchHeightAtTheGoal) {
    struct Case {
        float distance, angle, gravity;
    } cases[] = {{8.56f, 45, 8.5f}, {3.6f, 45, 3.5f}, {2.5f, 45, 5}, {10, 30, 9.8f}, {4, 60, 5}};
    for (const Case& c : cases) {
        const games::BallisticLaunch l = games::ballisticLaunch(c.distance, c.angle, c.gravity);
        const float t = l.flightTime;
        EXPECT_NEAR(l.vx * t, c.distance, 1e-3f) << c.distance << " at " << c.angle;
        EXPECT_NEAR(l.vy * t - c.gravity * t * t / 2, 0, 1e-3f) << c.distance << " at " << c.angle;
    }
}

TEST(BallisticLaunch, AThrowThatCantBeFlownHasNoFlightTime) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float distance, angle, gravity;
    } cases[] = {{0, 45, 9.8f}, {-1, 45, 9.8f}, {5, 45, 0}, {5, 45, -9.8f}, {5, 0, 9.8f},
                 {5, 90, 9.8f}, {nan, 45, 9.8f}, {5, 45, nan}, {inf, 45, 9.8f}, {5, nan, 9.8f}};
    for (const Case& c : cases) {
        const games::BallisticLaunch l = games::ballisticLaunch(c.distance, c.angle, c.gravity);
        EXPECT_EQ(l.flightTime, 0) << c.distance << " " << c.angle << " " << c.gravity;
        EXPECT_EQ(l.vx, 0);
    }
}

} // namespace
