#pragma once
// CameraView: what one camera of the scene sees, and the pure conversions between screen pixels,
// viewport coordinates and the world. Screen pixels have their origin at the bottom-left corner.
// A camera looks down its local -Z axis with +Y up (the usual GL convention).

#include "engine/core/ray.h"
#include "engine/image/texture.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <optional>

namespace engine {

enum class Projection { Perspective, Orthographic };
/// Color: clear colour and depth; DepthOnly: keep what earlier cameras drew; Nothing: clear nothing.
enum class ClearMode { Color, DepthOnly, Nothing };
/// How a background texture covers the viewport: stretched, or scaled to cover with the excess cropped.
enum class BackgroundFit { Stretch, Cover };

/// A rectangle in screen pixels, origin bottom-left.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const PixelRect&) const = default;
};

/// A pinhole lens in the pixels of the pictures it took: a point (x right, y up, d ahead) lands at
/// u = fx x / d + cx, v = -fy y / d + cy, with v running down from the picture's top edge and pixel
/// edges at whole numbers (a calibration's cx of pixel indices is cx + 0.5 here).
struct CameraLens {
    glm::vec2 imageSize{0};
    glm::vec2 focal{0};     ///< fx, fy in pixels
    glm::vec2 principal{0}; ///< cx, cy in pixels
    bool valid() const { return imageSize.x > 0 && imageSize.y > 0 && focal.x > 0 && focal.y > 0; }
};

struct CameraView {
    bool enabled = true;
    Projection projection = Projection::Perspective;
    float fieldOfView = 60.0f;     ///< vertical, degrees (perspective)
    float orthographicSize = 5.0f; ///< half the viewport height in world units (orthographic)
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    ClearMode clear = ClearMode::Color;
    glm::vec4 clearColor{0.19f, 0.30f, 0.47f, 1.0f};
    float depth = 0.0f;                      ///< cameras draw in increasing depth order
    glm::vec4 viewportRect{0, 0, 1, 1};      ///< x, y, width, height as fractions of the screen
    glm::mat4 cameraToWorld{1.0f};           ///< the camera's world transform (no scale expected)
    std::uint32_t cullingMask = 0xffffffffu; ///< layers (bit per layer) this camera draws
    TexturePtr background;                   ///< drawn behind the 3D content (the AR camera frame)
    BackgroundFit backgroundFit = BackgroundFit::Cover;
    /// Perspective only: when set (and valid), the projection is this lens's, fitted to the viewport as
    /// `backgroundFit` fits the background picture, in place of fieldOfView.
    std::optional<CameraLens> lens;
};

/// The camera's viewport in screen pixels for a screen of `screen` pixels.
PixelRect pixelViewport(const CameraView& camera, glm::ivec2 screen);
/// World-to-camera matrix.
glm::mat4 viewMatrix(const CameraView& camera);
/// GL projection matrix (depth -1..1) for a viewport of width/height `aspect`.
glm::mat4 projectionMatrix(const CameraView& camera, float aspect);
/// Projection times view for the camera's viewport on `screen`.
glm::mat4 viewProjection(const CameraView& camera, glm::ivec2 screen);

/// World point to screen pixels; z is the distance in front of the camera along its view axis.
glm::vec3 worldToScreenPoint(const CameraView& camera, glm::ivec2 screen, glm::vec3 world);
/// Screen pixels (x, y) with z = distance in front of the camera back to the world point.
glm::vec3 screenToWorldPoint(const CameraView& camera, glm::ivec2 screen, glm::vec3 screenPoint);
/// World point to viewport coordinates (0..1 across the camera's viewport); z as for screen points.
glm::vec3 worldToViewportPoint(const CameraView& camera, glm::ivec2 screen, glm::vec3 world);
/// Viewport coordinates (0..1) with z = distance in front of the camera back to the world point.
glm::vec3 viewportToWorldPoint(const CameraView& camera, glm::ivec2 screen, glm::vec3 viewportPoint);
/// Viewport point to screen pixels and back (z passes through unchanged).
glm::vec3 viewportToScreenPoint(const CameraView& camera, glm::ivec2 screen, glm::vec3 viewportPoint);
glm::vec3 screenToViewportPoint(const CameraView& camera, glm::ivec2 screen, glm::vec3 screenPoint);
/// Ray from the camera (near plane for orthographic cameras) through a screen pixel position.
Ray screenPointToRay(const CameraView& camera, glm::ivec2 screen, glm::vec2 screenPoint);
/// Ray through a viewport point; (0.5, 0.5) is the centre of the view.
Ray viewportPointToRay(const CameraView& camera, glm::ivec2 screen, glm::vec2 viewportPoint);

} // namespace engine
