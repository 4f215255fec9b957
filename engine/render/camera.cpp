/*
 * Converts points and rays between world, camera, viewport and screen space for a CameraView, and
 * builds the matrices that match. The functions keep no state; those that depend on the viewport's
 * shape take its aspect from pixelViewport. Perspective cameras reduce to one scale and offset,
 * from either the lens or the field of view, which the projection matrix, the point projection and
 * its inverse all share, so picking agrees with drawing. Orthographic cameras branch off
 * separately in each of these. The screen-space functions are the viewport ones with a pixel
 * mapping added before or after.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float aspectOf(const PixelRect& r) {
    return r.height > 0 ? float(r.width) / float(r.height) : 1.0f;
}

// A perspective view maps a camera-space point at distance d to ndc = scale * (x, y) / d + offset.
struct Perspective {
    glm::vec2 scale;
    glm::vec2 offset{0.0f};
};

// Through a lens: the picture's pixel (u, v) (v down) of a point is u = fx x/d + cx, v = -fy y/d + cy;
// the picture is scaled by (kx, ky) screen pixels per picture pixel about the viewport's centre.
Perspective lensPerspective(const CameraLens& lens, BackgroundFit fit, float aspect) {
    // Example for Cover: a 640x480 picture in a viewport of aspect 2 gives s = max(1/640, 1/960) =
    // 1/640 and k = (2/640, 4/640). The picture's width then spans exactly 2 ndc units and its
    // height 480 * 4/640 = 3, so a sixth of it is cut off at the top and at the bottom.
    const glm::vec2 size = lens.imageSize;
    // Viewport extent in picture pixels scaled to ndc units: 2 / (viewport size in picture pixels).
    glm::vec2 k = {2.0f / size.x, 2.0f / size.y};
    if (fit == BackgroundFit::Cover) {
        const float s = std::max(1.0f / size.x, 1.0f / (aspect * size.y)); // screen px per picture px / W
        k = {2.0f * s, 2.0f * s * aspect};
    }
    // The offset is the principal point's distance from the picture's centre. Its y is subtracted
    // the other way round because v runs down while ndc y runs up.
    return {{k.x * lens.focal.x, k.y * lens.focal.y},
            {k.x * (lens.principal.x - 0.5f * size.x), k.y * (0.5f * size.y - lens.principal.y)}};
}

Perspective perspectiveOf(const CameraView& camera, float aspect) {
    // An unset or invalid lens falls through to the field of view, so the divisions by the picture
    // size are never reached with a zero size.
    if (camera.lens && camera.lens->valid()) return lensPerspective(*camera.lens, camera.backgroundFit, aspect);
    const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    return {{1.0f / (tanHalf * aspect), 1.0f / tanHalf}};
}

// Camera-space point at `distance` in front of the camera through the normalised device position.
glm::vec3 cameraPointAt(const CameraView& camera, float aspect, glm::vec2 ndc, float distance) {
    // Without perspective the distance moves the point only along z; x and y depend on the ndc
    // position alone.
    if (camera.projection == Projection::Orthographic) {
        return {ndc.x * camera.orthographicSize * aspect, ndc.y * camera.orthographicSize, -distance};
    }
    const Perspective p = perspectiveOf(camera, aspect);
    // Inverts ndc = scale * xy / d + offset, the mapping worldToViewportPoint applies.
    const glm::vec2 xy = (ndc - p.offset) / p.scale * distance;
    return {xy.x, xy.y, -distance};
}

glm::vec2 viewportToNdc(glm::vec2 viewport) {
    return viewport * 2.0f - 1.0f;
}

} // namespace

PixelRect pixelViewport(const CameraView& camera, glm::ivec2 screen) {
    const glm::vec4 r = camera.viewportRect;
    // The edges are clamped, not the size, so a rectangle hanging off the screen is cut: x = -0.25
    // with width 0.5 covers 0 to 0.25.
    const float x0 = std::clamp(r.x, 0.0f, 1.0f) * float(screen.x);
    const float y0 = std::clamp(r.y, 0.0f, 1.0f) * float(screen.y);
    const float x1 = std::clamp(r.x + r.z, 0.0f, 1.0f) * float(screen.x);
    const float y1 = std::clamp(r.y + r.w, 0.0f, 1.0f) * float(screen.y);
    PixelRect p;
    p.x = int(std::lround(x0));
    p.y = int(std::lround(y0));
    // Subtracting rounded edges, instead of rounding the width, lets neighbouring viewports meet
    // without a gap or overlap. On a screen 101 pixels wide, two halves share the edge 50.5,
    // rounded to 51, and get widths 51 and 50.
    p.width = std::max(0, int(std::lround(x1)) - p.x);
    p.height = std::max(0, int(std::lround(y1)) - p.y);
    return p;
}

glm::mat4 viewMatrix(const CameraView& camera) {
    return glm::inverse(camera.cameraToWorld);
}

glm::mat4 projectionMatrix(const CameraView& camera, float aspect) {
    if (camera.projection == Projection::Orthographic) {
        const float h = camera.orthographicSize;
        return glm::ortho(-h * aspect, h * aspect, -h, h, camera.nearClip, camera.farClip);
    }
    // Supplies the depth terms and the divide by distance; the entries that place x and y are then
    // replaced, so a lens changes the picture's shape but not the near and far mapping.
    glm::mat4 m = glm::perspective(glm::radians(camera.fieldOfView), aspect, camera.nearClip, camera.farClip);
    const Perspective p = perspectiveOf(camera, aspect);
    m[0][0] = p.scale.x;
    m[1][1] = p.scale.y;
    m[2][0] = -p.offset.x; // times z = -d, over w = d
    m[2][1] = -p.offset.y;
    return m;
}

glm::mat4 viewProjection(const CameraView& camera, glm::ivec2 screen) {
    return projectionMatrix(camera, aspectOf(pixelViewport(camera, screen))) * viewMatrix(camera);
}

glm::vec3 worldToViewportPoint(const CameraView& camera, glm::ivec2 screen, glm::vec3 world) {
    const glm::vec4 view = viewMatrix(camera) * glm::vec4(world, 1.0f);
    // The camera looks down -Z, so points ahead have negative z and a positive distance; a
    // negative result marks a point behind.
    const float distance = -view.z;
    const float aspect = aspectOf(pixelViewport(camera, screen));
    glm::vec2 ndc;
    if (camera.projection == Projection::Orthographic) {
        ndc = {view.x / (camera.orthographicSize * aspect), view.y / camera.orthographicSize};
    } else {
        const Perspective p = perspectiveOf(camera, aspect);
        // A point behind the camera mirrors through the centre, like a real projection does.
        const float d = distance != 0.0f ? distance : 1e-6f;
        ndc = p.scale * glm::vec2(view.x, view.y) / d + p.offset;
    }
    // Points outside the viewport give values beyond 0..1, without clamping. The returned z is the
    // true distance, even where the division used the tiny substitute for zero.
    return {(ndc + 1.0f) * 0.5f, distance};
}

glm::vec3 viewportToWorldPoint(const CameraView& camera, glm::ivec2 screen, glm::vec3 viewportPoint) {
    const float aspect = aspectOf(pixelViewport(camera, screen));
    // For a perspective camera z = 0 collapses every viewport position onto the camera itself, so
    // callers need to pass a real distance.
    const glm::vec3 p =
        cameraPointAt(camera, aspect, viewportToNdc(glm::vec2(viewportPoint)), viewportPoint.z);
    return glm::vec3(camera.cameraToWorld * glm::vec4(p, 1.0f));
}

glm::vec3 viewportToScreenPoint(const CameraView& camera, glm::ivec2 screen, glm::vec3 viewportPoint) {
    const PixelRect r = pixelViewport(camera, screen);
    return {float(r.x) + viewportPoint.x * float(r.width), float(r.y) + viewportPoint.y * float(r.height),
            viewportPoint.z};
}

glm::vec3 screenToViewportPoint(const CameraView& camera, glm::ivec2 screen, glm::vec3 screenPoint) {
    const PixelRect r = pixelViewport(camera, screen);
    // An empty viewport divides by 1 to keep the result finite.
    const float w = r.width > 0 ? float(r.width) : 1.0f;
    const float h = r.height > 0 ? float(r.height) : 1.0f;
    return {(screenPoint.x - float(r.x)) / w, (screenPoint.y - float(r.y)) / h, screenPoint.z};
}

glm::vec3 worldToScreenPoint(const CameraView& camera, glm::ivec2 screen, glm::vec3 world) {
    return viewportToScreenPoint(camera, screen, worldToViewportPoint(camera, screen, world));
}

glm::vec3 screenToWorldPoint(const CameraView& camera, glm::ivec2 screen, glm::vec3 screenPoint) {
    return viewportToWorldPoint(camera, screen, screenToViewportPoint(camera, screen, screenPoint));
}

Ray viewportPointToRay(const CameraView& camera, glm::ivec2 screen, glm::vec2 viewportPoint) {
    const float aspect = aspectOf(pixelViewport(camera, screen));
    const glm::vec2 ndc = viewportToNdc(viewportPoint);
    const glm::vec3 nearPoint = cameraPointAt(camera, aspect, ndc, camera.nearClip);
    // Two points one unit apart in depth on the same line of sight give the direction; for an
    // orthographic camera they differ only in z, so its rays are all parallel to the view axis.
    const glm::vec3 farPoint = cameraPointAt(camera, aspect, ndc, camera.nearClip + 1.0f);
    Ray ray;
    if (camera.projection == Projection::Orthographic) {
        ray.origin = glm::vec3(camera.cameraToWorld * glm::vec4(nearPoint, 1.0f));
    } else {
        // The matrix's last column is the camera's position, so perspective rays start there and
        // not on the near plane.
        ray.origin = glm::vec3(camera.cameraToWorld[3]);
    }
    // With w = 0 the translation drops out and only the rotation applies.
    ray.direction = glm::normalize(glm::vec3(camera.cameraToWorld * glm::vec4(farPoint - nearPoint, 0.0f)));
    return ray;
}

Ray screenPointToRay(const CameraView& camera, glm::ivec2 screen, glm::vec2 screenPoint) {
    return viewportPointToRay(camera, screen,
                              glm::vec2(screenToViewportPoint(camera, screen, glm::vec3(screenPoint, 0.0f))));
}

} // namespace engine
