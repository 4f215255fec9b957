/*
 * Rotates and scales a separate target object from touches anywhere on screen, one finger for
 * turning and two for resizing.
 */
#include "interaction/rottttt.h"

#include "interaction/gesture_input.h"
#include "platform/engine.h"

#include <glm/common.hpp>

#include <cmath>

void Rottttt::onStart() {
    rotationRate = 1;
}

void Rottttt::onFrame() {
    const engine::Input& in = engine::input();
    if (in.touchCount() == 0 || !objRotate) return;
    engine::Transform& t = objRotate->transform();
    if (in.touchCount() == 1 && in.touch(0).phase == engine::TouchPhase::Moved) {
        const float turn = in.touch(0).deltaPosition.x * rotationRate;
        if (std::isfinite(turn)) t.rotate(glm::vec3(0, 0, -turn));
    }
    if (zmble && in.touchCount() == 2) {
        if (auto change = interaction::pinchChange(in)) {
            // Scale changes by 0.01 per pixel: closing by 20 pixels takes 1.2 to 1.0.
            const glm::vec3 s = t.localScale() - glm::vec3(*change * 0.01f);
            // The upper bound is raised to at least 0.9, because a clamp needs ordered limits.
            t.setLocalScale(glm::clamp(s, glm::vec3(0.9f), glm::vec3(std::max(maxScl, 0.9f))));
        }
    }
}
