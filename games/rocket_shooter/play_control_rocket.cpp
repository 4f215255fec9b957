/*
 * Steers the ship and fires its bolts. onCreate finds the controller and subscribes to the fire
 * button, and onDestroy undoes that. Button and Space both end in Shoot, which alone decides
 * whether a bolt leaves, so they share one cooldown.
 */
#include "games/rocket_shooter/play_control_rocket.h"

#include "engine/audio/audio_source.h"
#include "games/common/spawn_pool.h"
#include "games/rocket_shooter/game_controlller_rocket.h"
#include "platform/engine.h"
#include "platform/virtual_input.h"

#include <algorithm>
#include <glm/common.hpp>

void PlayControlRocket::onCreate() {
    gameController = findGameController();
    if (!gameController) return;
    if (!ButtonFiretmp && gameController->CanvasRocketGame)
        ButtonFiretmp = gameController->CanvasRocketGame->child(4);
    if (ButtonFiretmp) button_ = ButtonFiretmp->getComponent<engine::Button>();
    // `this` is the key that onDestroy removes the handler by.
    if (button_) button_->onClick.add(this, [this] { Shoot(); });
}

void PlayControlRocket::onDestroy() {
    // Every round brings a new ship; the old one must not stay subscribed to the fire button.
    if (button_) button_->onClick.remove(this);
}

void PlayControlRocket::onFrame() {
    if (engine::input().keyWentDown(engine::Key::Space)) Shoot();
}

void PlayControlRocket::onFixedStep() {
    const float dt = engine::time().fixedDeltaTime();
    movement = engine::VirtualInput::axis("Horizontal1") * speed;
    engine::Transform& t = transform();
    glm::vec3 p = t.localPosition();
    // This adds half of `movement` per second: a full axis at speed 10 slides the ship 5 units a
    // second. The bank below is set from 0 each step, so it does not build up.
    p.x = glm::mix(p.x, p.x + movement, 0.5f * dt);
    t.setLocalEulerAngles({0, 0, glm::mix(0.0f, -movement * tilt, 0.5f * dt)});
    p.x = std::clamp(p.x, std::min(boundary.xMin, boundary.xMax), std::max(boundary.xMin, boundary.xMax));
    t.setLocalPosition(p);
}

void PlayControlRocket::Shoot() {
    const float now = static_cast<float>(engine::time().time());
    // With `fireRate` 0.25, a bolt at 10 s blocks further ones up to and including 10.25 s.
    // Refused calls leave the cooldown untouched.
    if (!gameController || !gameController->PlayGameRocket || now <= nextFire || !shot || !shotSpawn) return;
    if (!object().activeInScene()) return; // a ship put away between rounds stays subscribed
    nextFire = now + fireRate;
    engine::SceneObject& bolt = games::spawn(*shot, &shotSpawn->object());
    if (auto* sound = getComponent<engine::AudioSource>()) sound->play();
    bolt.transform().setLocalPosition({0, 0, 0});
    bolt.transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    bolt.transform().setLocalScale({1, 1, 1});
    bolt.setTag("Bolt");
    bolt.setActive(true);
    engine::Log::write("nembak");
}
