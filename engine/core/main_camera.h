#pragma once
// The seam through which physics learns where the main camera looks, for taps on colliders and
// Physics::screenPointToRay. Whoever owns cameras (the renderer) publishes one as a runtime service:
//
//   rt.setService(std::make_shared<engine::MainCamera>(engine::MainCamera{[&] {
//       return std::optional<engine::CameraMatrices>(engine::CameraMatrices{view, projection});
//   }}));
//
// The header needs nothing but GLM, so publishing a camera does not pull in the physics library.

#include <functional>
#include <optional>

#include <glm/glm.hpp>

namespace engine {

struct CameraMatrices {
    glm::mat4 view{1.0f};       ///< world to camera; the camera looks down its own -z
    glm::mat4 projection{1.0f}; ///< GL clip space (depth -1..1)
    /// The part of the screen the camera draws into: x, y, width, height as fractions.
    glm::vec4 viewportRect{0.0f, 0.0f, 1.0f, 1.0f};
};

struct MainCamera {
    /// The main camera as it is now, or nullopt while there is none (taps then hit nothing).
    std::function<std::optional<CameraMatrices>()> matrices;
};

} // namespace engine
