/*
 * Alternates between swerving and flying straight on a per-frame timer, while the fixed step turns
 * the chosen target into velocity.
 */
#include "games/rocket_shooter/evasive_maneuver.h"

#include "platform/engine.h"

#include <algorithm>
#include <cmath>

namespace {

double drawSeconds(glm::vec2 range) {
    return std::max(0.0f, engine::random().range(std::min(range.x, range.y), std::max(range.x, range.y)));
}

} // namespace

void EvasiveManeuver::onCreate() {
    body_ = getComponent<engine::Rigidbody>();
    // Sampled once and written back every fixed step, so the z speed stays at this value whatever
    // collisions do to the body.
    if (body_) currentSpeed = body_->velocity().z;
}

void EvasiveManeuver::onEnable() {
    dodging_ = false;
    targetManeuver = 0;
    wait_ = drawSeconds(startWait);
}

void EvasiveManeuver::onLateFrame() {
    wait_ -= engine::time().deltaTime();
    if (wait_ > 0) return; // checked once a frame: a wait of 0 still lasts a frame
    dodging_ = !dodging_;
    if (dodging_) {
        const float r = engine::random().range(1.0f, std::max(dodge, 1.0f));
        const float s = transform().position().x >= 0 ? 1.0f : -1.0f;
        targetManeuver = -(r * s);
        wait_ = drawSeconds(maneuverTime);
    } else {
        targetManeuver = 0;
        wait_ = drawSeconds(maneuverWait);
    }
}

void EvasiveManeuver::onFixedStep() {
    if (!body_) return;
    const float step = smoothing * engine::time().fixedDeltaTime();
    const float vx = body_->velocity().x;
    // With `smoothing` 7.5 and a 0.02 s step, x velocity changes by at most 0.15; abs keeps the
    // clamp bounds in order.
    const float moved = vx + std::clamp(targetManeuver - vx, -std::abs(step), std::abs(step));
    body_->setVelocity({moved, 0, currentSpeed});
}
