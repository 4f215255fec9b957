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

/// Who a value was for, in messages: `body "name"`, `collider "name"`. The text is only put together
/// when a message needs it (the checks run for every body on every step).
struct OwnerLabel {
    const char* kind;
    const std::string& name;
    std::string text() const { return std::string(kind) + " \"" + name + "\""; }
};
inline OwnerLabel bodyLabel(const std::string& name) {
    return {"body", name};
}
inline OwnerLabel colliderLabel(const std::string& name) {
    return {"collider", name};
}

/// Logs "ignored a non-finite <what> for <owner>" when `ok` is false; returns `ok`.
bool acceptFinite(bool ok, const char* what, const std::string& owner);
bool acceptFinite(bool ok, const char* what, const OwnerLabel& owner);

} // namespace engine::physics_detail
