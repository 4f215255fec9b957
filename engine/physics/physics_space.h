#pragma once
// PhysicsSpace: the physics side of one runtime, shared by the physics subsystem and the
// components placed in it (they keep it alive, so none outlives the world whatever the teardown
// order). App code goes through the components and the Physics facade instead.

#include "engine/core/object.h"
#include "engine/core/main_camera.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/pointer_tracker.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class Runtime;

class PhysicsSpace {
  public:
    /// The space of the runtime's physics subsystem (installed on first use).
    static std::shared_ptr<PhysicsSpace> of(Runtime& rt);

    PhysicsWorld& world() { return world_; }

    // --- what the components tell ---
    /// Active colliders and bodies are brought in line with their objects at each sync.
    void addCollider(Collider& c);
    void dropCollider(Collider& c);
    void addBody(Rigidbody& b);
    void dropBody(Rigidbody& b);
    /// Events and hits on `id` go to `owner` from now on.
    void adopt(ColliderId id, Collider& owner);
    /// Removes a world collider; its last exit events still reach its owner.
    void retire(ColliderId id);
    /// The component that owns a world collider, or nullptr.
    Collider* colliderOf(ColliderId id) const;

    // --- what the subsystem and the facade do ---
    /// Hands every change of fields and transforms to the world (bodies first, then colliders).
    void sync();
    /// One fixed step: sync, step the world, write dynamic bodies back to their transforms.
    void step(float dt);
    /// Raises the contact callbacks gathered by the steps since the last call.
    void deliverContacts(Runtime& rt);
    /// Picks the collider under the primary pointer when it goes down or up; raises the callbacks.
    void deliverPointer(Runtime& rt);
    /// The main camera's ray through a screen point (pixels, origin bottom-left), if there is a camera.
    std::optional<Ray> screenPointToRay(Runtime& rt, glm::vec2 screenPoint) const;

  private:
    PhysicsWorld world_;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::map<std::uint32_t, Ref<Collider>> owners_;
    ContactEventQueue delivering_; // the events being told, kept for its storage
    std::vector<ColliderId> retired_; // forgotten once their exit events were delivered
    PointerTracker pointer_;
    bool pointerHeld_ = false;
};

} // namespace engine
