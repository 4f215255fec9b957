#pragma once
// A ray in world space, shared by physics (ray casts) and rendering (screen points to rays).

#include <glm/vec3.hpp>

namespace engine {

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; ///< need not be unit length for ray casts
    glm::vec3 pointAt(float distance) const { return origin + direction * distance; }
};

} // namespace engine
