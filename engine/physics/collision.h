#pragma once
// What collision callbacks (Component::onCollisionEnter/Stay/Exit) and ray casts hand to app code.

#include <glm/glm.hpp>

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

/// One side of a collision, as seen by the object told about it.
struct Collision {
    Collider* collider = nullptr;     ///< the other collider (never null in a callback)
    glm::vec3 point{0.0f};            ///< mean of the touching points (zero on exit)
    glm::vec3 normal{0.0f};           ///< unit, from the other collider towards this one (zero on exit)
    glm::vec3 relativeVelocity{0.0f}; ///< the other's velocity minus this one's, before the step

    /// The other collider's object and transform.
    SceneObject& object() const;
    Transform& transform() const;
    /// The body the other collider moves with, or nullptr for a static one.
    Rigidbody* rigidbody() const;
};

/// What Physics::raycast found.
struct RaycastHit {
    Collider* collider = nullptr;
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;

    /// The hit collider's transform; only valid when collider is set.
    Transform& transform() const;
};

} // namespace engine
