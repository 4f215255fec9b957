/*
 * Supplies the touch area, travel start and settling step that both swipe pagers build on.
 */
#include "interaction/swipe_area.h"

#include <algorithm>

namespace interaction {

engine::Rect swipeArea() {
    const float w = static_cast<float>(engine::screenWidth());
    const float h = static_cast<float>(engine::screenHeight());
    return {0.2f * w, 0.25f * h, 0.6f * w, 0.6f * h};
}

void startTravel(const engine::Rect& area, const engine::Touch& began, glm::vec3& fp, glm::vec3& lp) {
    // Setting lp = fp in both cases discards the previous travel.
    if (area.contains(began.position)) fp = glm::vec3(began.position, 0);
    lp = fp;
}

float settleStep(float dt) {
    // A 0.02 s frame gives 0.1; a 0.5 s frame gives 2.5, cut to 1.
    return std::clamp(5.0f * dt, 0.0f, 1.0f);
}

} // namespace interaction
