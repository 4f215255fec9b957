// How every game's timer label reads the time left: two-digit minutes and seconds, cut down to
// whole seconds, never negative.

#include "games/round_time/round_time.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(RoundTime, ReadsAsMinutesAndSeconds) {
    const struct {
        float seconds;
        const char* shown;
    } cases[] = {{100, "01:40"}, {60, "01:00"},     {59.98f, "00:59"}, {29.98f, "00:29"},
                 {9.5f, "00:09"}, {0.4f, "00:00"}, {-0.02f, "00:00"}, {NAN, "00:00"},
                 {INFINITY, "00:00"}, {125, "02:05"}, {3600, "00:00"}, {3725, "02:05"}};
    for (const auto& c : cases)
        EXPECT_EQ(games::minutesSeconds(c.seconds), c.shown) << c.seconds;
}
