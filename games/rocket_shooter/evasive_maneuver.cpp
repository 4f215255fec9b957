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
    if (body_) currentSpeed = body_->velocity().z;
    startTask(evade());
}

engine::Task EvasiveManeuver::evade() {
    co_await engine::seconds(drawSeconds(startWait));
    while (true) {
        const float r = engine::random().range(1.0f, std::max(dodge, 1.0f));
        const float s = transform().position().x >= 0 ? 1.0f : -1.0f;
        targetManeuver = -(r * s);
        co_await engine::seconds(drawSeconds(maneuverTime));
        targetManeuver = 0;
        co_await engine::seconds(drawSeconds(maneuverWait)); // a frame at the least, even for 0
    }
}

void EvasiveManeuver::onFixedStep() {
    if (!body_) return;
    const float step = smoothing * engine::time().fixedDeltaTime();
    const float vx = body_->velocity().x;
    const float moved = vx + std::clamp(targetManeuver - vx, -std::abs(step), std::abs(step));
    body_->setVelocity({moved, 0, currentSpeed});
}
