#include "games/rocket_shooter/hazard_parts.h"

#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "platform/engine.h"

#include <algorithm>

void DestroyByBoundary::onTriggerExit(engine::Collider& other) {
    engine::destroy(other.object());
}

void DestroyByTime::onCreate() {
    engine::destroy(object(), std::max(lifetime, 0.0f));
}

void Mover::onFrame() {
    fr += engine::time().deltaTime() * speed;
    glm::vec3 p = transform().localPosition();
    transform().setLocalPosition({p.x, p.y, fr});
}

void WeaponController::onCreate() {
    startTask(fire());
}

engine::Task WeaponController::fire() {
    co_await engine::seconds(std::max(delay, 0.0f));
    // A rate of 0 would fire every frame; one shot a frame at most is what the gun can do.
    const double interval = std::max(fireRate, 0.0f);
    while (true) {
        fireOnce();
        if (interval > 0)
            co_await engine::seconds(interval);
        else
            co_await engine::nextFrame();
    }
}

void WeaponController::fireOnce() {
    if (!shot || !shotSpawn) return;
    engine::SceneObject& s = engine::instantiate(*shot, &shotSpawn->object());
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
