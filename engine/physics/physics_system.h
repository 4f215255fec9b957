#pragma once
// The physics subsystem: steps the world at the fixed step and raises the callbacks.
//
//   engine::installPhysics(rt);            // the host, once, before scenes load
//   engine::registerPhysicsTypes(rt.types());
//
// Each fixed step (as many as scaled time owes): field and transform changes go to the world,
// the world steps, dynamic bodies write their poses back. After the step: onTriggerEnter/Stay/Exit
// and onCollisionEnter/Stay/Exit on every component of the collider's object (and of its
// Rigidbody's object, when that is another one), disabled components included. An object that is
// inactive or being destroyed is not told; an event whose other collider is gone is dropped.
// Each frame, before onStart: when the primary pointer goes down over a collider (picked along the
// main camera's ray, triggers included, "Ignore Raycast" layer skipped), onPointerDown on the
// components of those same objects; when it goes up, onPointerUp on them, wherever the pointer is.

#include "engine/core/subsystem.h"
#include "engine/physics/physics_space.h"

#include <memory>

namespace engine {

class TypeRegistry;

class PhysicsSystem : public Subsystem {
  public:
    PhysicsSystem();

    /// The runtime's physics subsystem; installs one if there is none yet.
    static PhysicsSystem& of(Runtime& rt);

    PhysicsWorld& world() { return space_->world(); }
    const std::shared_ptr<PhysicsSpace>& space() const { return space_; }

    void beginFrame(Runtime& rt) override;
    void fixedStep(Runtime& rt, float dt) override;
    void afterFixedStep(Runtime& rt) override;

  private:
    std::shared_ptr<PhysicsSpace> space_;
};

/// Adds the physics subsystem if the runtime has none; returns it.
PhysicsSystem& installPhysics(Runtime& rt);

/// Registers Collider, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, BoxCollider2D,
/// CircleCollider2D, Rigidbody and WheelCollider for scene files.
void registerPhysicsTypes(TypeRegistry& r);

} // namespace engine
