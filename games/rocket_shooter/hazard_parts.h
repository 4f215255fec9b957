#pragma once
// The small parts of the shooter's objects: the boundary that removes what leaves the field, a
// lifetime, straight movement along the parent's z, the enemy gun, and the rocket's flame switch.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

/// Removes every object whose collider leaves this (trigger) volume (spawned copies go back to be
/// spawned again).
class DestroyByBoundary : public engine::Component {
  public:
    void onTriggerExit(engine::Collider& other) override;
};

/// Removes its own object `lifetime` seconds after it came into play (a spawned copy goes back to
/// be spawned again).
class DestroyByTime : public engine::Component {
  public:
    float lifetime = 2;
    void onEnable() override;
    void onFrame() override;

  private:
    float left_ = 0;
};

/// Moves the object along its parent's z axis from 0 at `speed` units per second.
class Mover : public engine::Component {
  public:
    float speed = -5;
    float fr = 0; ///< distance travelled (from 0 again each time it comes into play)
    void onEnable() override;
    void onFrame() override;
};

/// The enemy gun: from `delay` seconds after it came into play, a shot every `fireRate` seconds
/// (one a frame at most).
class WeaponController : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> shot;
    engine::Ref<engine::Transform> shotSpawn;
    float fireRate = 1.5f;
    float delay = 0.5f;
    void onEnable() override;
    void onLateFrame() override;

  private:
    void fireOnce();
    float wait_ = 0;
};

/// Switches the rocket between its flame and its explosion (animation events).
class rocket : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> Rocket;
    engine::Ref<engine::SceneObject> Explotion;
    void startFire();
    void endFire();
};
