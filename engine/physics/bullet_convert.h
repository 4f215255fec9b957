#pragma once
// Internal: conversions between GLM and the physics library's math types.

#include <LinearMath/btTransform.h>

#include "engine/physics/physics_types.h"

namespace engine::physics_detail {

inline btVector3 toBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 toGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat toGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform toBt(const Pose& p) {
    // An all-zero rotation (an unset field) reads as no rotation rather than as NaN.
    float length = glm::length(p.rotation);
    glm::quat rotation = length > 0.0f ? p.rotation / length : glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return btTransform(toBt(rotation), toBt(p.position));
}
inline Pose toPose(const btTransform& t) {
    return {toGlm(t.getOrigin()), toGlm(t.getRotation())};
}

} // namespace engine::physics_detail
