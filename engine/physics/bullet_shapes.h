#pragma once
// Internal: builds the physics library's collision shapes from engine::Shape.

#include <memory>
#include <string>

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btTriangleMesh.h>

#include "engine/physics/physics_types.h"

namespace engine::physics_detail {

struct BuiltShape {
    std::unique_ptr<btTriangleMesh> mesh; // storage behind a triangle-mesh shape; outlives `shape`
    std::unique_ptr<btCollisionShape> shape;
};

/// Throws std::invalid_argument naming `owner` for non-finite numbers, a bad capsule axis or a bad mesh.
/// `onBody`: meshes become convex hulls (triangle meshes only collide while static).
BuiltShape buildShape(const Shape& shape, bool onBody, const std::string& owner);

} // namespace engine::physics_detail
