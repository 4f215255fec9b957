/*
 * Ties a collider component's life to its counterpart in the physics world. Enabling registers it
 * with the runtime's space and switches an existing world collider back on; disabling reverses
 * that but keeps the handle, and destruction retires it. Creating the counterpart is left to sync,
 * so id_ may still be empty in any of these steps.
 */
#include "engine/physics/collider.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/physics/collision.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/rigidbody.h"

namespace engine {

// Retires the handle directly, because a virtual call to release() from here would no longer reach
// a derived override.
Collider::~Collider() {
    if (!space_) return;
    space_->dropCollider(*this);
    if (id_) space_->retire(id_);
}

Rigidbody* Collider::attachedRigidbody() const {
    // Walked at every sync, so without the lists getComponents would allocate.
    for (const SceneObject* o = &object(); o; o = o->parent()) {
        for (const auto& c : o->components()) {
            auto* body = dynamic_cast<Rigidbody*>(c.get());
            // A disabled or dying body is passed over and the search goes on upwards.
            if (body && body->isActiveAndEnabled() && !body->isBeingDestroyed()) return body;
        }
    }
    return nullptr;
}

void Collider::onEnable() {
    if (!space_) space_ = PhysicsSpace::of(runtime());
    space_->addCollider(*this);
    suspend(*space_, false);
}

void Collider::onDisable() {
    if (!space_) return;
    space_->dropCollider(*this);
    suspend(*space_, true);
}

void Collider::onDestroy() {
    if (space_) release(*space_);
}

void Collider::suspend(PhysicsSpace& space, bool suspended) {
    if (id_) space.world().setEnabled(id_, !suspended);
}

void Collider::release(PhysicsSpace& space) {
    if (id_) space.retire(id_);
    id_ = {};
}

// The id must be a fresh one: the handle held so far is retired first, even when the new id is
// empty.
void Collider::adopt(PhysicsSpace& space, ColliderId id) {
    if (id_) space.retire(id_);
    id_ = id;
    if (id_) space.adopt(id_, *this);
}

void Collider::refused(const std::exception& error) {
    Log::write(std::string(error.what()) + " (object '" + object().path() + "', " + typeName() + ")");
}

// --- what callbacks and hits hand over ---

SceneObject& Collision::object() const {
    return collider->object();
}

Transform& Collision::transform() const {
    return collider->transform();
}

Rigidbody* Collision::rigidbody() const {
    return collider->attachedRigidbody();
}

Transform& RaycastHit::transform() const {
    return collider->transform();
}

} // namespace engine
