#include "games/runner_race/race_runner.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "games/runner_race/count_down_game.h"
#include "platform/engine.h"

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

bool raceStarted() {
    return countDownGame::mariorunCount < 0;
}

const raceRunner* raceRunner::runnerOf(const engine::SceneObject& o) {
    for (const engine::SceneObject* p = &o; p; p = p->parent())
        if (auto* r = p->getComponent<raceRunner>()) return r;
    return nullptr;
}

void raceRunner::findPivot() {
    engine::Transform* p = transform().parent();
    for (int i = 0; i < 2 && p; ++i)
        p = p->parent();
    pivot_ = p;
    if (!p) return;
    // Read the angle off the rotation itself: the pivot turns about x only, and Euler angles read
    // back near 90° are not the ones written.
    const glm::quat q = p->localRotation();
    angle_ = glm::degrees(2.0f * std::atan2(q.x, q.w));
    pivotZ_ = p->localEulerAngles().z;
}

void raceRunner::findAnimator() {
    engine::SceneObject* model = object().child(0);
    anim = model && model->child(0) ? model->child(0)->getComponent<engine::Animator>() : nullptr;
    if (!anim) anim = object().getComponentInChildren<engine::Animator>(true);
}

void raceRunner::steerTarget(float runTarget, float runRate, float dt) {
    switch (stat) {
    case -2:
        sprint = glm::mix(sprint, 120.0f, dt);
        break;
    case -1:
        sprint = glm::mix(sprint, 120.0f, 4 * dt);
        break;
    case 0:
        sprint = glm::mix(sprint, runTarget, runRate * dt);
        break;
    default:
        break;
    }
    sprint = std::max(sprint, 70.0f);
}

void raceRunner::turnPivot(float dt) {
    angle_ = glm::mix(angle_, sprint, 0.5f * dt);
    if (pivot_) pivot_->setLocalEulerAngles({angle_, pivotZ_, 0});
}

void raceRunner::setAnimFloat(const char* name, float v) {
    if (anim) anim->setFloat(name, v);
}

void raceRunner::contactEnter(const engine::SceneObject& other) {
    if (!other.compareTag("enemy")) return;
    startTask(holdState(-1, 0.1));
    if (anim) anim->setTrigger("hit");
    onHit();
}

void raceRunner::contactStay(const engine::SceneObject& other) {
    if (!other.compareTag("enemy2")) return;
    const raceRunner* them = runnerOf(other);
    if (them && them != this && them->trackAngle() < trackAngle()) startTask(holdState(-2, 0.1));
}

engine::Task raceRunner::holdState(int state, double seconds) {
    stat = state;
    co_await engine::seconds(seconds);
    if (stat == state) stat = 0; // a newer state (another hit, a full sprint) keeps its own end
}

void raceRunner::collenemybtn() {
    startTask(setback());
}

engine::Task raceRunner::setback() {
    sprint += 27;
    co_await engine::seconds(2.0);
    sprint = setbackPace();
}

void raceRunner::onTriggerEnter(engine::Collider& other) {
    contactEnter(other.object());
}
void raceRunner::onTriggerStay(engine::Collider& other) {
    contactStay(other.object());
}
void raceRunner::onCollisionEnter(const engine::Collision& c) {
    if (c.collider) contactEnter(c.collider->object());
}
void raceRunner::onCollisionStay(const engine::Collision& c) {
    if (c.collider) contactStay(c.collider->object());
}
