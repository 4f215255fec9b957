#pragma once
// The 3D collider components: box, sphere, capsule and mesh.
//
// Sizes are in the object's own units: the object's world scale (lossy scale) stretches them, and a
// sphere or a capsule's round part takes the largest stretch of its axes. A collider with no
// Rigidbody above it is static and follows its object's world transform; one under a Rigidbody
// moves with that body.
//
// Scene-file fields: "isTrigger" and "center" on all of them (the mesh has no centre), then
//   BoxCollider      "size" (full extents, default 1 1 1)
//   SphereCollider   "radius" (0.5)
//   CapsuleCollider  "radius" (0.5), "height" (2, tip to tip), "direction" (0 = x, 1 = y, 2 = z)
//   MeshCollider     "vertices" ([x, y, z] ...), "triangles" (three vertex indices each), "convex",
//                    "size": while no triangles are given, a box of this size stands in for the mesh.

#include "engine/physics/collider.h"

#include <vector>

namespace engine {

/// The shared part of the 3D colliders.
class ShapeCollider : public Collider {
  public:
    /// Offset of the shape in the object's frame (unscaled units).
    glm::vec3 center() const { return center_; }
    void setCenter(glm::vec3 c) { center_ = c; }

  protected:
    friend void registerPhysicsTypes(TypeRegistry& r);
    /// The shape in the object's unscaled units.
    virtual Shape localShape() const = 0;
    void sync(PhysicsSpace& space) override;

    glm::vec3 center_{0.0f};

  private:
    /// What the world was last given (or refused), to hand over only what changed.
    struct Applied {
        Shape local;
        glm::vec3 scale{1.0f};
        glm::vec3 center{0.0f};
        Pose pose;
        BodyId body;
        bool trigger = false;
        int layer = 0;
        ColliderInfo info;
    };
    Applied applied_;
};

class BoxCollider final : public ShapeCollider {
  public:
    glm::vec3 size() const { return size_; }
    void setSize(glm::vec3 s) { size_ = s; }

  private:
    friend void registerPhysicsTypes(TypeRegistry& r);
    Shape localShape() const override { return Shape::box(size_); }
    glm::vec3 size_{1.0f};
};

class SphereCollider final : public ShapeCollider {
  public:
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }

  private:
    friend void registerPhysicsTypes(TypeRegistry& r);
    Shape localShape() const override { return Shape::sphere(radius_); }
    float radius_ = 0.5f;
};

class CapsuleCollider final : public ShapeCollider {
  public:
    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }
    float height() const { return height_; }
    void setHeight(float h) { height_ = h; }
    /// The long axis: 0 = x, 1 = y, 2 = z.
    int direction() const { return direction_; }
    void setDirection(int axis) { direction_ = axis; }

  private:
    friend void registerPhysicsTypes(TypeRegistry& r);
    Shape localShape() const override { return Shape::capsule(radius_, height_, direction_); }
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

class MeshCollider final : public ShapeCollider {
  public:
    /// Replaces the mesh (three indices per triangle); an empty one brings back the stand-in box.
    void setMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> triangles);
    /// On a body a mesh always collides as its convex hull; convex makes a static one do the same.
    bool convex() const { return convex_; }
    void setConvex(bool on) { convex_ = on; }
    /// The stand-in box used while the collider has no triangles.
    glm::vec3 standInSize() const { return size_; }
    void setStandInSize(glm::vec3 s) { size_ = s; }

  private:
    friend void registerPhysicsTypes(TypeRegistry& r);
    Shape localShape() const override;
    std::vector<glm::vec3> vertices_;
    std::vector<int> triangles_;
    bool convex_ = false;
    glm::vec3 size_{1.0f};
};

} // namespace engine
