#pragma once
// Plain data exchanged with the physics world: handles, poses, shape and body settings, contact
// events and ray hits. Nothing here touches the physics library itself.

#include "engine/core/ray.h"
#include <compare>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

/// A handle into a PhysicsWorld; 0 means "none". Handles are never reused by the same world.
template <class Tag> struct PhysicsHandle {
    std::uint32_t value = 0;

    explicit operator bool() const { return value != 0; }
    friend auto operator<=>(PhysicsHandle, PhysicsHandle) = default;
};

using ColliderId = PhysicsHandle<struct ColliderHandleTag>;
using BodyId = PhysicsHandle<struct BodyHandleTag>;
using WheelId = PhysicsHandle<struct WheelHandleTag>;

/// World-space (or body-relative, where stated) position and rotation. Scale never appears here:
/// the owner applies its scale to collider sizes before handing them over.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// The fixed step the frame loop runs physics at, seconds.
inline constexpr float kFixedStep = 0.02f;

/// Layers 0..31. Ray casts take a mask of layers; this one is skipped by default masks.
inline constexpr int kIgnoreRaycastLayer = 2;
inline constexpr std::uint32_t kAllLayers = 0xffffffffu;
inline constexpr std::uint32_t kDefaultRaycastMask = ~(1u << kIgnoreRaycastLayer);

enum class ShapeKind { Box, Sphere, Capsule, Mesh };

/// The geometry of a 3D collider, in the owner's frame, already scaled by the owner.
/// Negative sizes are taken by their absolute value (a mirrored owner); non-finite values are an error.
struct Shape {
    ShapeKind kind = ShapeKind::Box;
    glm::vec3 size{1.0f};               ///< box: full extents
    float radius = 0.5f;                ///< sphere and capsule
    float height = 2.0f;                ///< capsule: tip to tip, caps included
    int axis = 1;                       ///< capsule: 0 = x, 1 = y, 2 = z
    std::vector<glm::vec3> vertices;    ///< mesh
    std::vector<std::uint32_t> indices; ///< mesh: three per triangle
    bool convex = false;                ///< mesh: use the convex hull even when static

    static Shape box(glm::vec3 size);
    static Shape sphere(float radius);
    static Shape capsule(float radius, float height, int axis = 1);
    /// A static mesh collides as its triangles; on a body it collides as its convex hull.
    static Shape mesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices);
};

/// What the owner tells about itself; every event and hit carries a copy of it.
struct ColliderInfo {
    std::uint64_t user = 0; ///< the owner's handle, opaque to the physics world
    std::string name;
    std::string tag;
};

struct ColliderDesc {
    Shape shape;
    glm::vec3 center{0.0f}; ///< offset of the shape in the owner's frame
    /// A static collider: its world pose. A collider on a body: its pose relative to the body.
    Pose pose;
    BodyId body; ///< none: a static collider that moves only when its pose is set
    bool trigger = false;
    bool enabled = true;
    int layer = 0;
    ColliderInfo info;
};

/// Locks motion along or about world axes (x, y, z).
struct Freeze {
    glm::bvec3 position{false};
    glm::bvec3 rotation{false};
};

struct BodyDesc {
    std::string name; ///< for messages only
    Pose pose;
    float mass = 1.0f; ///< below 0.0001 is raised to 0.0001
    bool kinematic = false;
    bool useGravity = true;
    float linearDamping = 0.0f;   ///< fraction of velocity lost per second, 0..1
    float angularDamping = 0.05f; ///< fraction of angular velocity lost per second, 0..1
    Freeze freeze;
};

/// A suspension wheel driven by ray casts against the solid colliders below it.
struct WheelDesc {
    glm::vec3 center{0.0f}; ///< body-relative; the top of the suspension travel
    float radius = 0.5f;
    float suspensionDistance = 0.3f;   ///< travel below `center` at rest
    float suspensionStiffness = 20.0f; ///< spring per unit of chassis mass
    float dampingCompression = 4.4f;
    float dampingRelaxation = 2.3f;
    float frictionSlip = 1000.0f;
    float rollInfluence = 0.1f; ///< 1 = full roll torque, lower keeps light cars upright
    float maxSuspensionForce = 1.0e6f;
};

/// A 2D collider for user-interface items (cards moving through a zone). Flat colliders only
/// meet other flat colliders, never 3D ones, and only report overlaps as trigger events.
enum class FlatShapeKind { Box, Circle };

struct FlatColliderDesc {
    FlatShapeKind kind = FlatShapeKind::Box;
    glm::vec2 size{1.0f}; ///< box: full extents
    float radius = 0.5f;  ///< circle
    glm::vec2 center{0.0f};
    glm::vec2 position{0.0f};
    float angleDegrees = 0.0f; ///< counter-clockwise
    bool trigger = false;
    bool enabled = true;
    int layer = 0; ///< kept for the owner: flat colliders are not ray cast
    ColliderInfo info;
};

enum class ContactPhase { Enter, Stay, Exit };

/// One side of a contact: every touching pair gives one event to each of its two colliders.
struct ContactEvent {
    ContactPhase phase = ContactPhase::Enter;
    bool trigger = false; ///< a trigger overlap (no contact data) rather than a collision
    ColliderId self;
    ColliderInfo selfInfo;
    ColliderId other;
    ColliderInfo otherInfo;
    // Collisions only (zero for triggers and exits):
    glm::vec3 point{0.0f};            ///< mean of the touching points
    glm::vec3 normal{0.0f};           ///< unit, pointing from the other collider towards self
    glm::vec3 relativeVelocity{0.0f}; ///< the other's velocity minus self's at the point, before the step
    // Which time in the world each side was in when the event was raised (see PhysicsWorld::current).
    std::uint32_t selfLife = 0;
    std::uint32_t otherLife = 0;
};

/// Contact events in the order they were raised. Clearing keeps every event's storage (its names
/// and tags included), so a world whose contacts go on step after step allocates nothing for them.
class ContactEventQueue {
  public:
    /// A new event at the end, holding whatever an earlier event in its place held: set every field.
    ContactEvent& next() {
        if (size_ == slots_.size()) slots_.emplace_back();
        return slots_[size_++];
    }
    void clear() { size_ = 0; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const ContactEvent* begin() const { return slots_.data(); }
    const ContactEvent* end() const { return slots_.data() + size_; }
    void swap(ContactEventQueue& other) noexcept {
        slots_.swap(other.slots_);
        std::swap(size_, other.size_);
    }

  private:
    std::vector<ContactEvent> slots_;
    std::size_t size_ = 0;
};


struct RayHit {
    ColliderId collider;
    ColliderInfo info;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
};

/// Rays longer than this are cut to it: beyond it float precision loses the hit point.
inline constexpr float kMaxRayDistance = 10000.0f;

} // namespace engine
