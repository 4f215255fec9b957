#pragma once
// The physics world: colliders, rigid bodies, wheels and flat (2D) colliders, stepped by the caller.
//
// The frame loop calls step(0.02f) once per owed fixed step (the time scale decides how many steps
// time owes) and then hands takeEvents() to the components. Events are gathered after each step and
// never raised from inside the solver, so a handler may add, remove or change anything.
//
// An unknown or removed handle is ignored by every setter and reads as zero / false / none.
// A non-finite pose, velocity, force or gravity handed to a setter is ignored and logged.

#include <memory>
#include <optional>
#include <vector>

#include "engine/physics/physics_types.h"

namespace engine {

class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- the world ---

    /// The gravity acceleration, (0, -9.81, 0) at first.
    glm::vec3 gravity() const;
    /// Changes gravity at once for every body that uses gravity, sleeping or not.
    void setGravity(glm::vec3 gravity);

    /// Advances the world by dt seconds (kFixedStep in the frame loop); dt <= 0 does nothing.
    void step(float dt);
    /// Returns the contact events gathered since the last call, in a stable order, and clears them.
    std::vector<ContactEvent> takeEvents();
    /// The same without copying: `into` gets the events and the world keeps `into`'s old storage.
    void takeEvents(ContactEventQueue& into);
    /// False for an event side whose collider has left the world and come back since the event was
    /// raised: a switched-off copy taken again must not hear the exits of its last time in the
    /// world, nor may others hear of them as the copy it is now. A removed collider stays current.
    bool current(ColliderId collider, std::uint32_t life) const;

    // --- rigid bodies ---

    /// Creates a body with no collider; attach colliders by naming it in ColliderDesc::body.
    /// Throws std::invalid_argument naming the body for a non-finite pose.
    BodyId createBody(const BodyDesc& desc);
    /// Removes the body together with its colliders (exit events follow) and wheels.
    void removeBody(BodyId body);
    /// True until the body is removed.
    bool contains(BodyId body) const;
    /// A disabled body leaves the world with its colliders (their pairs end with exit events) but
    /// keeps them and its settings; enabled again it comes back at rest where it was last placed.
    /// Switching a body off and on makes nothing anew.
    void setBodyEnabled(BodyId body, bool enabled);
    bool isBodyEnabled(BodyId body) const;

    /// Where the body is (a kinematic body: where it was last told to go).
    Pose bodyPose(BodyId body) const;
    /// Teleports the body; velocities are kept (a kinematic body is left at rest there).
    void setBodyPose(BodyId body, const Pose& pose);
    /// Moves a kinematic body to `pose` over the next step, so it pushes what is in the way;
    /// a dynamic body is teleported.
    void moveKinematic(BodyId body, const Pose& pose);

    /// Linear velocity, units per second.
    glm::vec3 velocity(BodyId body) const;
    /// Ignored for kinematic bodies: their velocity follows their moves.
    void setVelocity(BodyId body, glm::vec3 velocity);
    /// Radians per second about world axes.
    glm::vec3 angularVelocity(BodyId body) const;
    /// Ignored for kinematic bodies.
    void setAngularVelocity(BodyId body, glm::vec3 velocity);
    /// A force (newtons) acting through the centre of mass during the next step.
    void addForce(BodyId body, glm::vec3 force);
    /// An instant change of momentum through the centre of mass.
    void addImpulse(BodyId body, glm::vec3 impulse);
    /// A torque (newton-metres, world axes) during the next step.
    void addTorque(BodyId body, glm::vec3 torque);

    float mass(BodyId body) const;
    /// Below 0.0001 is raised to 0.0001; a kinematic body keeps it for when it turns dynamic.
    void setMass(BodyId body, float mass);
    /// Kinematic bodies ignore forces and gravity and move only when told to.
    bool isKinematic(BodyId body) const;
    /// Switching either way stops the body; a pending moveKinematic pose becomes its pose.
    void setKinematic(BodyId body, bool kinematic);
    /// Whether the world's gravity pulls this body (never a kinematic one).
    bool usesGravity(BodyId body) const;
    /// Switching on makes a resting body fall from the next step.
    void setUseGravity(BodyId body, bool on);
    /// Locks motion along and rotation about world axes.
    void setFreeze(BodyId body, const Freeze& freeze);
    /// Fractions of velocity and angular velocity lost per second, each clamped to 0..1.
    void setDamping(BodyId body, float linear, float angular);

    // --- 3D colliders ---

    /// Throws std::invalid_argument naming the collider (info.name) for bad geometry, a non-finite
    /// pose, a layer outside 0..31 or an unknown body.
    ColliderId createCollider(const ColliderDesc& desc);
    /// Removes the collider; pairs it was in end with exit events for both sides, queued for the
    /// next takeEvents() (the owner may be gone by then: its side of the exit can be dropped).
    void removeCollider(ColliderId collider);
    /// True until the collider (3D or flat) is removed.
    bool contains(ColliderId collider) const;

    /// Disabling ends its pairs with exit events; enabling lets them start again next step.
    void setEnabled(ColliderId collider, bool enabled);
    bool isEnabled(ColliderId collider) const;
    /// A trigger reports overlaps and lets things through; a pair that changes kind exits and enters.
    void setTrigger(ColliderId collider, bool trigger);
    bool isTrigger(ColliderId collider) const;
    /// The layer ray-cast masks test; throws std::invalid_argument outside 0..31.
    void setLayer(ColliderId collider, int layer);
    int layer(ColliderId collider) const;
    /// Owner details carried by later events and hits (the owner renamed or retagged itself).
    void setInfo(ColliderId collider, const ColliderInfo& info);
    /// The owner details last given.
    ColliderInfo info(ColliderId collider) const;
    /// Replaces geometry and centre (the owner was resized); throws like createCollider.
    void setShape(ColliderId collider, const Shape& shape, glm::vec3 center);
    /// A static collider: its world pose. A collider on a body: its pose relative to the body
    /// (a change rebuilds the body's shape, so hand it over when it changes, not every step).
    void setColliderPose(ColliderId collider, const Pose& pose);
    /// The world pose of the collider's owner frame (centre offset not included).
    Pose colliderPose(ColliderId collider) const;
    /// The body the collider is attached to, or none for a static one.
    BodyId bodyOf(ColliderId collider) const;

    // --- flat colliders (2D, user interface) ---

    /// Shares handles and the enabled / trigger / info setters with 3D colliders; ray casts miss it.
    ColliderId createFlatCollider(const FlatColliderDesc& desc);
    /// Moves a flat collider (the owner was laid out or scrolled); angle counter-clockwise.
    void setFlatPose(ColliderId collider, glm::vec2 position, float angleDegrees);

    // --- queries ---

    /// The nearest collider along the ray within maxDistance (cut to kMaxRayDistance) on a layer of
    /// the mask; triggers only when asked. A ray starting inside a collider does not hit it.
    std::optional<RayHit> raycast(const Ray& ray, float maxDistance = kMaxRayDistance,
                                  std::uint32_t layerMask = kDefaultRaycastMask,
                                  bool hitTriggers = false) const;
    /// The collider a tap along this ray presses: the nearest one, triggers included.
    std::optional<RayHit> pick(const Ray& ray) const;

    // --- wheels ---

    /// Adds a wheel to a dynamic body (its forward is local +z, up +y); throws for an unknown body.
    /// The springs push the body after each step, so a resting car reads a small upward velocity.
    WheelId createWheel(BodyId body, const WheelDesc& desc);
    /// Removes the wheel; the body's other wheels keep working.
    void removeWheel(WheelId wheel);
    /// Newton-metres on the axle; positive drives towards the body's +z.
    void setMotorTorque(WheelId wheel, float torque);
    /// Newton-metres resisting the wheel's rolling either way.
    void setBrakeTorque(WheelId wheel, float torque);
    /// Degrees about the body's up axis; positive turns the wheel's forward from +z towards +x.
    void setSteerAngle(WheelId wheel, float degrees);
    /// The last steering angle set, degrees.
    float steerAngle(WheelId wheel) const;
    /// The last motor torque set.
    float motorTorque(WheelId wheel) const;
    /// The wheel's world position and rotation (steering and spin included), for its model.
    Pose wheelPose(WheelId wheel) const;
    /// True while the wheel's ray finds ground within the suspension travel.
    bool isGrounded(WheelId wheel) const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
