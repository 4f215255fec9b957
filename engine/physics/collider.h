#pragma once
// Collider: the base of every collider component (3D shapes, flat 2D shapes, wheels), so app code
// can switch all colliders under an object on and off:
//
//   for (auto* c : target.getComponentsInChildren<engine::Collider>(true)) c->setEnabled(false);
//
// A collider takes part in the world while it is enabled and its object is active; hiding the
// object or disabling the component takes it out (its touching pairs end with exit events) and
// showing it puts it back. Put back before those exits are told (a pooled copy taken again in the
// same frame), it starts afresh: neither it nor the other sides hear of its last time in the world. Field changes and transform moves reach the world at the next fixed
// step, tap or ray cast, whichever comes first.
//
// Scene-file field shared by all colliders: "isTrigger".

#include "engine/core/component.h"
#include "engine/physics/physics_types.h"

#include <memory>
#include <stdexcept>

namespace engine {

class PhysicsSpace;
class Rigidbody;
class TypeRegistry;

class Collider : public Component {
  public:
    ~Collider() override;

    /// A trigger reports overlaps (onTrigger...) and lets things pass; a solid collider collides.
    bool isTrigger() const { return isTrigger_; }
    void setTrigger(bool on) { isTrigger_ = on; }

    /// The nearest active Rigidbody on this object or above it, which this collider moves with.
    Rigidbody* attachedRigidbody() const;

    /// The collider's handle in the physics world; none while it is not placed there.
    ColliderId id() const { return id_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  protected:
    Collider() = default;
    friend class PhysicsSpace;
    friend void registerPhysicsTypes(TypeRegistry& r);

    /// Brings the world's side in line with the fields and the transform, creating it if needed.
    virtual void sync(PhysicsSpace& space) = 0;
    /// Takes the world's side out for a while (disabled, hidden) or puts it back.
    virtual void suspend(PhysicsSpace& space, bool suspended);
    /// Removes the world's side for good.
    virtual void release(PhysicsSpace& space);

    /// Places a newly created world collider (or none after a failure), retiring the old one.
    void adopt(PhysicsSpace& space, ColliderId id);
    /// Logs why the world refused this collider (callers keep it to once per set of inputs).
    void refused(const std::exception& error);
    /// Adopts what make() creates in the world; if the world refuses the inputs, adopts none,
    /// logs why and remembers the refusal in refusedInputs_.
    template <class Make> void adoptCreated(PhysicsSpace& space, Make&& make) {
        try {
            adopt(space, make());
            refusedInputs_ = false;
        } catch (const std::invalid_argument& e) {
            adopt(space, {});
            refusedInputs_ = true;
            refused(e);
        }
    }

    std::shared_ptr<PhysicsSpace> space_;
    ColliderId id_;
    bool isTrigger_ = false;
    bool refusedInputs_ = false; // the inputs last applied were refused by the world
};

} // namespace engine
