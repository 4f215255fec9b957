#pragma once
// Rays from a camera through a point of the screen, for taps and ray casts.

#include <glm/glm.hpp>

#include "engine/physics/physics_types.h"

namespace engine {

/// The ray from the camera's near plane through `screenPoint` (pixels, origin at the bottom-left,
/// y up) of a `screenSize` viewport, for a camera with these view and projection matrices.
/// The direction is unit length; a degenerate screen size or matrix gives the camera's forward ray.
Ray screenPointToRay(const glm::mat4& view, const glm::mat4& projection, glm::vec2 screenPoint,
                     glm::vec2 screenSize);

/// The same with a viewport point: (0, 0) bottom-left, (1, 1) top-right.
Ray viewportPointToRay(const glm::mat4& view, const glm::mat4& projection, glm::vec2 viewportPoint);

} // namespace engine
