#include "games/ball_throw/ballistic_flight.h"

#include "platform/engine.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace games {

BallisticLaunch ballisticLaunch(float distance, float angleDegrees, float gravity) {
    const float theta = glm::radians(angleDegrees);
    const float range = std::sin(2 * theta);
    if (!(distance > 0) || !(gravity > 0) || !(range > 0) || !std::isfinite(distance) ||
        !std::isfinite(gravity))
        return {};
    const float v = std::sqrt(distance / (range / gravity));
    BallisticLaunch l{v * std::cos(theta), v * std::sin(theta), 0};
    l.flightTime = distance / l.vx;
    return l;
}

engine::Task flyBallistic(engine::Ref<engine::Transform> ball, engine::Ref<engine::Transform> origin,
                          engine::Ref<engine::Transform> goal, float angleDegrees, float gravity) {
    if (!ball || !origin || !goal) co_return;
    ball->setPosition(origin->position());
    const glm::vec3 target = goal->position();
    const BallisticLaunch launch =
        ballisticLaunch(glm::distance(ball->position(), target), angleDegrees, gravity);
    if (launch.flightTime <= 0) co_return;
    ball->lookAt(target);
    float elapsed = 0;
    while (elapsed < launch.flightTime) {
        const float dt = engine::time().deltaTime();
        ball->translate({0, (launch.vy - gravity * elapsed) * dt, launch.vx * dt});
        elapsed += dt;
        co_await engine::nextFrame();
        if (!ball) co_return;
    }
}

} // namespace games
