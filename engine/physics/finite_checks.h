#pragma once
// Internal: finiteness tests for values handed to the physics world. A NaN that reached the
// physics library would spread through its broadphase and every body touching the bad one.

#include <cmath>
#include <string>

#include "engine/physics/physics_types.h"

namespace engine::physics_detail {

inline bool finite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool finite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(const Pose& p) {
    return finite(p.position) && std::isfinite(p.rotation.x) && std::isfinite(p.rotation.y) &&
           std::isfinite(p.rotation.z) && std::isfinite(p.rotation.w);
}

/// Logs "ignored a non-finite <what> for <owner>" when `ok` is false; returns `ok`.
bool acceptFinite(bool ok, const char* what, const std::string& owner);

/// `body "name"` / `collider "name"`, for messages.
inline std::string bodyLabel(const std::string& name) {
    return "body \"" + name + "\"";
}
inline std::string colliderLabel(const std::string& name) {
    return "collider \"" + name + "\"";
}

} // namespace engine::physics_detail
