#pragma once
// The small parts of the shooter's objects: the boundary that removes what leaves the field, a
// lifetime, straight movement along the parent's z, the enemy gun, and the rocket's flame switch.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

/// Destroys every object whose collider leaves this (trigger) volume.
class DestroyByBoundary : public engine::Component {
  public:
    void onTriggerExit(engine::Collider& other) override;
};

/// Destroys its own object `lifetime` seconds after creation.
class DestroyByTime : public engine::Component {
  public:
    float lifetime = 2;
    void onCreate() override;
};

/// Moves the object along its parent's z axis from 0 at `speed` units per second.
class Mover : public engine::Component {
  public:
    float speed = -5;
    float fr = 0; ///< distance travelled
    void onFrame() override;
};

/// The enemy gun: from `delay` seconds after creation, a shot every `fireRate` seconds.
class WeaponController : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> shot;
    engine::Ref<engine::Transform> shotSpawn;
    float fireRate = 1.5f;
    float delay = 0.5f;
    void onCreate() override;

  private:
    engine::Task fire();
    void fireOnce();
};

/// Switches the rocket between its flame and its explosion (animation events).
class rocket : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> Rocket;
    engine::Ref<engine::SceneObject> Explotion;
    void startFire();
    void endFire();
};
