/*
 * Runs a rival in two parts: the wander task redraws target lane, steering speed and pace each
 * second, and the fixed step, idle until the race starts, applies them.
 */
#include "games/runner_race/enemy_controller.h"

#include "platform/engine.h"

#include <glm/common.hpp>

#include <algorithm>

void enemyController::onCreate() {
    startTask(wander());
}

void enemyController::onEnable() {
    stat = 0;
    sprint = 90 - engine::random().range(0.0f, 0.5f);
    findPivot();
    findAnimator();
}

engine::Task enemyController::wander() {
    co_await engine::seconds(1.0);
    while (true) {
        engine::Random& r = engine::random();
        posx = r.range(-3.0f, 1.0f);
        speed = r.range(0.1f, 2.0f);
        runspeed = r.range(0.7f, 1.0f);
        co_await engine::seconds(1.0);
    }
}

void enemyController::onFixedStep() {
    if (!raceStarted()) return;
    const float dt = engine::time().fixedDeltaTime();
    steerTarget(75, runspeed, dt);
    setAnimFloat("speed", sprint / 100 + 1);
    posx = std::clamp(posx, -3.0f, 1.0f);
    if (engine::Transform* lane = transform().parent()) {
        glm::vec3 p = lane->localPosition();
        setAnimFloat("arah", (posx - p.x) * 0.5f);
        // Closes a share of the gap each step: 4% at speed 2 and 0.02 s, so the lane slows as it
        // nears `posx`.
        p.x = glm::mix(p.x, posx, speed * dt);
        lane->setLocalPosition(p);
    }
    turnPivot(dt);
}
