/*
 * Ties one shared PhysicsSpace to the runtime's loop: pointer picks as a frame begins, a world
 * step at each fixed step, contact callbacks right after it.
 */
#include "engine/physics/physics_system.h"

#include "engine/core/runtime.h"

namespace engine {

PhysicsSystem::PhysicsSystem() : space_(std::make_shared<PhysicsSpace>()) {}

PhysicsSystem& PhysicsSystem::of(Runtime& rt) {
    if (auto* physics = rt.subsystem<PhysicsSystem>()) return *physics;
    return installPhysics(rt);
}

void PhysicsSystem::beginFrame(Runtime& rt) {
    space_->deliverPointer(rt);
}

void PhysicsSystem::fixedStep(Runtime&, float dt) {
    space_->step(dt);
}

void PhysicsSystem::afterFixedStep(Runtime& rt) {
    space_->deliverContacts(rt);
}

PhysicsSystem& installPhysics(Runtime& rt) {
    // A repeated install returns the first subsystem, so the space is never replaced.
    if (auto* physics = rt.subsystem<PhysicsSystem>()) return *physics;
    return static_cast<PhysicsSystem&>(rt.addSubsystem(std::make_unique<PhysicsSystem>()));
}

} // namespace engine
