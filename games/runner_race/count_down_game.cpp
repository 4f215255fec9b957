/*
 * Counts down a static value shared by all instances, so enabling one restarts the count for
 * everyone.
 */
#include "games/runner_race/count_down_game.h"

#include "platform/engine.h"

#include <cmath>
#include <string>

float countDownGame::mariorunCount = 3;

void countDownGame::onCreate() {
    if (!tm) tm = getComponent<engine::TextMesh>();
}

void countDownGame::onEnable() {
    mariorunCount = 3;
}

void countDownGame::onFrame() {
    if (mariorunCount <= 0) return;
    mariorunCount -= engine::time().deltaTime();
    // Rounding up shows 2 for 1.2 s left; the last tenth is blank.
    if (tm)
        tm->text = mariorunCount >= 0.1f ? std::to_string(static_cast<int>(std::ceil(mariorunCount))) : "";
    // Landing on exactly 0 must still start the race: "over" is below 0.
    if (mariorunCount <= 0) mariorunCount = -1;
}
