/*
 * Solves and plays ballistic throws. ballisticLaunch finds the speeds and flight time, begin uses
 * them to place and aim the ball, and advance moves it until that time is used up; flyBallistic
 * drives the same object from a task.
 */
#include "games/ball_throw/ballistic_flight.h"

#include "platform/engine.h"

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include <cmath>

namespace games {

BallisticLaunch ballisticLaunch(float distance, float angleDegrees, float gravity) {
    const float theta = glm::radians(angleDegrees);
    const float range = std::sin(2 * theta);
    // The negated comparisons also refuse NaN. An angle of 100 degrees has a negative sine here
    // and gives zeros.
    if (!(distance > 0) || !(gravity > 0) || !(range > 0) || !std::isfinite(distance) ||
        !std::isfinite(gravity))
        return {};
    // Distance 9.8 and gravity 9.8 at 45 degrees give v = 9.8, vx about 6.93 and a flight of about
    // 1.41.
    const float v = std::sqrt(distance / (range / gravity));
    BallisticLaunch l{v * std::cos(theta), v * std::sin(theta), 0};
    l.flightTime = distance / l.vx;
    return l;
}

bool BallisticFlight::begin(engine::Ref<engine::Transform> ball, const engine::Transform& origin,
                            const engine::Transform& goal, float angleDegrees, float gravity) {
    flying_ = false;
    if (!ball) return false;
    ball->setPosition(origin.position());
    const glm::vec3 target = goal.position();
    launch_ = ballisticLaunch(glm::distance(ball->position(), target), angleDegrees, gravity);
    if (launch_.flightTime <= 0) return false;
    ball->lookAt(target);
    ball_ = ball;
    gravity_ = gravity;
    elapsed_ = 0;
    flying_ = true;
    return true;
}

bool BallisticFlight::advance(float dt) {
    if (!flying_ || !ball_) return flying_ = false;
    ball_->translate({0, (launch_.vy - gravity_ * elapsed_) * dt, launch_.vx * dt});
    elapsed_ += dt;
    // The step that crosses the flight time still returns true; the next call reports the end.
    flying_ = elapsed_ < launch_.flightTime;
    return true;
}

engine::Task flyBallistic(engine::Ref<engine::Transform> ball, engine::Ref<engine::Transform> origin,
                          engine::Ref<engine::Transform> goal, float angleDegrees, float gravity) {
    BallisticFlight flight;
    if (!origin || !goal || !flight.begin(ball, *origin, *goal, angleDegrees, gravity)) co_return;
    while (flight.advance(engine::time().deltaTime()))
        co_await engine::nextFrame();
}

} // namespace games
