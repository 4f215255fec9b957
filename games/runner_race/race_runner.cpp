/*
 * Moves a runner by easing in two stages: the state `stat` pulls the target `sprint`, and the
 * pivot's angle follows that target. Contacts from triggers and collisions meet in contactEnter
 * and contactStay, which set a state for a tenth of a second through holdState; onLateFrame then
 * ends the holds that are due. findPivot has to run before turnPivot can move anything, and again
 * whenever the runner gets a new parent.
 */
#include "games/runner_race/race_runner.h"

#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "games/runner_race/count_down_game.h"
#include "platform/engine.h"

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

// Zero still belongs to the countdown; the race opens when the count drops below it.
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

// The angle is carried in `angle_` and never read back from the pivot: from 90 towards 84 with dt
// 0.02 it becomes 89.94.
void raceRunner::turnPivot(float dt) {
    angle_ = glm::mix(angle_, sprint, 0.5f * dt);
    if (pivot_) pivot_->setLocalEulerAngles({angle_, pivotZ_, 0});
}

void raceRunner::setAnimFloat(const char* name, float v) {
    if (anim) anim->setFloat(name, v);
}

void raceRunner::contactEnter(const engine::SceneObject& other) {
    if (!other.compareTag("enemy")) return;
    holdState(-1, 0.1);
    if (anim) anim->setTrigger("hit");
    onHit();
}

void raceRunner::contactStay(const engine::SceneObject& other) {
    if (!other.compareTag("enemy2")) return;
    const raceRunner* them = runnerOf(other);
    // Of two touching runners only the one behind is held; equal angles hold neither.
    if (them && them != this && them->trackAngle() < trackAngle()) holdState(-2, 0.1);
}

void raceRunner::holdState(int state, double seconds) {
    // Timers rather than tasks (a runner pressed against another calls this every step), each
    // ending its own hold as a task of its own would.
    stat = state;
    if (heldCount_ == held_.size()) { // the oldest would end first anyway
        std::move(held_.begin() + 1, held_.end(), held_.begin());
        --heldCount_;
    }
    held_[heldCount_++] = {state, engine::time().time() + seconds};
}

void raceRunner::onLateFrame() {
    const double now = engine::time().time();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < heldCount_; ++i) {
        if (held_[i].until > now + 1e-9) {
            // Packing the remaining holds forward keeps them oldest first, which holdState relies
            // on when it drops the first entry.
            held_[kept++] = held_[i];
        } else if (stat == held_[i].state) {
            stat = 0; // a newer state (another hit, a full sprint) keeps its own end
        }
    }
    heldCount_ = kept;
}

void raceRunner::onDisable() {
    heldCount_ = 0;
}

void raceRunner::collenemybtn() {
    startTask(setback());
}

engine::Task raceRunner::setback() {
    sprint += 27;
    co_await engine::seconds(2.0);
    // The pace is assigned rather than 27 subtracted, because steerTarget keeps moving `sprint`
    // during the two seconds.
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
