#pragma once
// Rigidbody: makes its object (and the colliders on it and below it) a body of the physics world.
//
// A dynamic body is moved by the world: after each fixed step its pose is written to the object's
// transform. A script that moves the transform of a dynamic body teleports it (velocity kept).
// A kinematic body follows its transform and pushes dynamic bodies out of the way.
// The body exists while the component is enabled and its object active; hiding the object drops
// it (and its velocity), showing it makes it again where the transform is.
//
// Scene-file fields: "mass" (1), "drag" (0), "angularDrag" (0.05), "useGravity" (true),
// "isKinematic" (false), "constraints" (a sum of RigidbodyConstraints values).

#include "engine/core/component.h"
#include "engine/physics/physics_types.h"

#include <memory>

namespace engine {

class PhysicsSpace;
class TypeRegistry;

/// Axes a body may not move along or turn about (world axes); values add up.
enum RigidbodyConstraints : int {
    FreezeNone = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
};

/// How addForce reads its vector.
enum class ForceMode {
    Force,          ///< newtons, over the next step
    Acceleration,   ///< units per second squared, whatever the mass, over the next step
    Impulse,        ///< newton-seconds, at once
    VelocityChange, ///< units per second, at once, whatever the mass
};

class Rigidbody final : public Component {
  public:
    ~Rigidbody() override;

    /// Kilograms; below 0.0001 is taken as 0.0001.
    float mass() const { return mass_; }
    void setMass(float kg);
    /// Each step the velocity is divided by (1 + drag · step); 0 keeps it.
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    /// Switching on makes a resting body fall from the next step.
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);
    /// Switching either way stops the body where it is.
    bool isKinematic() const { return isKinematic_; }
    void setKinematic(bool on);
    /// RigidbodyConstraints flags.
    int constraints() const { return constraints_; }
    void setConstraints(int flags);
    /// True when every rotation axis is frozen; setting it freezes or frees all three.
    bool freezeRotation() const { return (constraints_ & FreezeRotation) == FreezeRotation; }
    void setFreezeRotation(bool on);

    /// Units per second (zero while the body does not exist).
    glm::vec3 velocity() const;
    /// Ignored for kinematic bodies, whose velocity follows their moves.
    void setVelocity(glm::vec3 v);
    /// Radians per second about world axes.
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(glm::vec3 v);
    /// Pushes the body through its centre; nothing happens to a kinematic body.
    void addForce(glm::vec3 force, ForceMode mode = ForceMode::Force);
    /// Newton-metres about world axes, over the next step.
    void addTorque(glm::vec3 torque);

    /// The body's handle in the physics world; none while it does not exist.
    BodyId id() const { return id_; }

    void onEnable() override;
    void onDisable() override;

  private:
    friend class PhysicsSpace;
    friend class ShapeCollider;
    friend class WheelCollider;
    friend void registerPhysicsTypes(TypeRegistry& r);

    /// The body, made where the transform is if it does not exist and the component is active.
    BodyId ensureBody();
    void dropBody();
    /// Hands changed fields and a moved transform to the world.
    void sync();
    /// A dynamic body's pose to the transform, after a step.
    void writeBack();
    void applyFields();

    struct Fields {
        float mass = 1.0f;
        float drag = 0.0f;
        float angularDrag = 0.05f;
        bool useGravity = true;
        bool isKinematic = false;
        int constraints = FreezeNone;
        bool operator==(const Fields&) const = default;
    };
    Fields fields() const { return {mass_, drag_, angularDrag_, useGravity_, isKinematic_, constraints_}; }

    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool isKinematic_ = false;
    int constraints_ = FreezeNone;

    std::shared_ptr<PhysicsSpace> space_;
    BodyId id_;
    Fields applied_; // what the world was last given
    Pose synced_;    // the transform's world pose when the body and the transform last agreed
};

} // namespace engine
