#pragma once
// Camera: the scene component that decides what the renderer's CameraView sees. Its object's
// transform places it (+Z forward, +Y up, as everywhere in the scene); the renderer's view looks
// down -Z, so the pose is mirrored in z on the way. Screen pixels have their origin bottom-left.
//
// The main camera is the enabled camera tagged "MainCamera", else the enabled one of lowest depth.
// A camera on an object that also carries a CameraBackground draws the runtime's camera background
// (engine/render/camera_background.h) behind the content, through the background's lens.

#include "engine/core/component.h"
#include "engine/core/ray.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <vector>

namespace engine {

class Runtime;

class Camera : public Component {
  public:
    Projection projection = Projection::Perspective;
    float fieldOfView = 60.0f;     ///< vertical, degrees
    float orthographicSize = 5.0f; ///< half the view height in world units
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    ClearMode clearFlags = ClearMode::Color;
    glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0.0f;            ///< cameras draw in increasing depth
    glm::vec4 rect{0, 0, 1, 1};    ///< viewport: x, y, width, height as fractions of the screen
    std::int64_t cullingMask = -1; ///< bit per object layer; -1 draws every layer

    /// The renderer's view of this camera on a screen of the runtime's size (background not set).
    CameraView view() const;
    /// The screen size the camera converts for (the application's screen size).
    glm::ivec2 screenSize() const;

    /// World point to screen pixels; z is the distance in front of the camera.
    glm::vec3 worldToScreenPoint(glm::vec3 world) const;
    /// Screen pixels with z = distance in front of the camera, back to the world.
    glm::vec3 screenToWorldPoint(glm::vec3 screenPoint) const;
    /// World point to viewport coordinates (0..1 across the camera's rectangle).
    glm::vec3 worldToViewportPoint(glm::vec3 world) const;
    /// The ray from the camera through a screen point (unit direction).
    Ray screenPointToRay(glm::vec2 screenPoint) const;

    /// The runtime's main camera, or nullptr when no camera is enabled.
    static Camera* main(Runtime& rt);
    /// Every enabled camera of the running scenes, in increasing depth (ties in tree order).
    static std::vector<Camera*> allCameras(Runtime& rt);
};

template <> struct EnumNames<Projection> {
    static std::vector<std::pair<std::string, Projection>> names() {
        return {{"perspective", Projection::Perspective}, {"orthographic", Projection::Orthographic}};
    }
};
template <> struct EnumNames<ClearMode> {
    static std::vector<std::pair<std::string, ClearMode>> names() {
        return {{"color", ClearMode::Color},
                {"depthOnly", ClearMode::DepthOnly},
                {"nothing", ClearMode::Nothing}};
    }
};

} // namespace engine
