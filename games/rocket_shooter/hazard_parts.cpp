/*
 * Moves, arms and retires the shooter's objects. Removal goes through games::despawn, and because
 * copies are reused, the timers and the travelled distance are set again in onEnable rather than
 * once at creation.
 */
#include "games/rocket_shooter/hazard_parts.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "games/common/spawn_pool.h"
#include "platform/engine.h"

#include <algorithm>

void DestroyByBoundary::onTriggerExit(engine::Collider& other) {
    games::despawn(other.object());
}

void DestroyByTime::onEnable() {
    left_ = std::max(lifetime, 0.0f);
}

void DestroyByTime::onFrame() {
    left_ -= engine::time().deltaTime();
    if (left_ <= 0) games::despawn(object());
}

void Mover::onEnable() {
    fr = 0;
}

// z is rebuilt from `fr`, so a z given at spawn is lost on the first frame, while x and y are
// kept. At speed -5, z is -10 after 2 s.
void Mover::onFrame() {
    fr += engine::time().deltaTime() * speed;
    glm::vec3 p = transform().localPosition();
    transform().setLocalPosition({p.x, p.y, fr});
}

void WeaponController::onEnable() {
    wait_ = std::max(delay, 0.0f);
}

// The overshoot is carried into the next wait to hold the average rate: at -0.1 with `fireRate`
// 1.5, the next wait is 1.4 s.
void WeaponController::onLateFrame() {
    wait_ -= engine::time().deltaTime();
    if (wait_ > 0) return;
    fireOnce();
    // A rate of 0 fires every frame; one shot a frame at most is what the gun can do.
    wait_ = std::max(wait_ + std::max(fireRate, 0.0f), 0.0f);
}

void WeaponController::fireOnce() {
    if (!shot || !shotSpawn) return;
    engine::SceneObject& s = games::spawn(*shot, &shotSpawn->object());
    if (auto* sound = getComponent<engine::AudioSource>()) sound->play();
    s.transform().setLocalPosition({0, 0, 0});
    s.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    s.transform().setLocalScale({1, 1, 1});
    s.setTag("Enemy");
    s.setActive(true);
}

void rocket::startFire() {
    if (Rocket) Rocket->setActive(true);
    if (Explotion) Explotion->setActive(false);
}

void rocket::endFire() {
    if (Rocket) Rocket->setActive(false);
    if (Explotion) Explotion->setActive(true);
}
