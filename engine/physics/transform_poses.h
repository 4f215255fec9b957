#pragma once
// Internal: poses and sizes that components derive from their transforms for the world.

#include "engine/core/transform.h"
#include "engine/physics/physics_types.h"

namespace engine::physics_detail {

/// The transform's world position and rotation.
Pose worldPose(const Transform& t);

/// The pose of `t` in the unscaled frame of its ancestor `body` (the body's own scale stretches
/// the offset). Built from local values only, so it stays bit-for-bit the same while the body moves.
Pose poseInBody(const Transform& body, const Transform& t);

/// A shape in an object's unscaled units stretched by its world scale.
Shape scaledShape(const Shape& local, glm::vec3 scale);

bool sameShape(const Shape& a, const Shape& b);
bool samePose(const Pose& a, const Pose& b);
bool sameInfo(const ColliderInfo& a, const ColliderInfo& b);

} // namespace engine::physics_detail
