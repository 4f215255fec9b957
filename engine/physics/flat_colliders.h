#pragma once
// Flat (2D) collider components for user-interface items, such as cards that scroll through a
// centre zone. They meet only other flat colliders, report only trigger events (at least one of
// a pair must be a trigger), need no Rigidbody and are never hit by ray casts or taps.
//
// The object's world position (x, y) and its turn about z place them; its world scale (x, y)
// stretches them, and a circle takes the larger of the two.
//
// Scene-file fields: "isTrigger", "offset" (centre in the object's frame), then
//   BoxCollider2D    "size" (full extents, default 1 1)
//   CircleCollider2D "radius" (0.5)

#include "engine/physics/collider.h"

namespace engine {

/// The shared part of the flat colliders.
class FlatCollider : public Collider {
  public:
    glm::vec2 offset() const { return offset_; }
    void setOffset(glm::vec2 o) { offset_ = o; }

  protected:
    friend void registerPhysicsTypes(TypeRegistry& r);
    /// The shape (kind, size or radius) in the object's unscaled units.
    virtual FlatColliderDesc localShape() const = 0;
    void sync(PhysicsSpace& space) override;

    glm::vec2 offset_{0.0f};

  private:
    FlatColliderDesc applied_; // what the world was last given (or refused)
};

class BoxCollider2D final : public FlatCollider {
  public:
    glm::vec2 size() const { return size_; }
    void setSize(glm::vec2 s) { size_ = s; }

  private:
    friend void registerPhysicsTypes(TypeRegistry& r);
    FlatColliderDesc localShape() const override;
    glm::vec2 size_{1.0f};
};

class CircleCollider2D final : public FlatCollider {
  public:
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }

  private:
    friend void registerPhysicsTypes(TypeRegistry& r);
    FlatColliderDesc localShape() const override;
    float radius_ = 0.5f;
};

} // namespace engine
