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

// Camera-space point at `distance` in front of the camera through the normalised device position.
glm::vec3 cameraPointAt(const CameraView& camera, float aspect, glm::vec2 ndc, float distance) {
    if (camera.projection == Projection::Orthographic) {
        return {ndc.x * camera.orthographicSize * aspect, ndc.y * camera.orthographicSize, -distance};
    }
    const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
    return {ndc.x * tanHalf * aspect * distance, ndc.y * tanHalf * distance, -distance};
}

glm::vec2 viewportToNdc(glm::vec2 viewport) {
    return viewport * 2.0f - 1.0f;
}

} // namespace

PixelRect pixelViewport(const CameraView& camera, glm::ivec2 screen) {
    const glm::vec4 r = camera.viewportRect;
    const float x0 = std::clamp(r.x, 0.0f, 1.0f) * float(screen.x);
    const float y0 = std::clamp(r.y, 0.0f, 1.0f) * float(screen.y);
    const float x1 = std::clamp(r.x + r.z, 0.0f, 1.0f) * float(screen.x);
    const float y1 = std::clamp(r.y + r.w, 0.0f, 1.0f) * float(screen.y);
    PixelRect p;
    p.x = int(std::lround(x0));
    p.y = int(std::lround(y0));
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
    return glm::perspective(glm::radians(camera.fieldOfView), aspect, camera.nearClip, camera.farClip);
}

glm::mat4 viewProjection(const CameraView& camera, glm::ivec2 screen) {
    return projectionMatrix(camera, aspectOf(pixelViewport(camera, screen))) * viewMatrix(camera);
}

glm::vec3 worldToViewportPoint(const CameraView& camera, glm::ivec2 screen, glm::vec3 world) {
    const glm::vec4 view = viewMatrix(camera) * glm::vec4(world, 1.0f);
    const float distance = -view.z;
    const float aspect = aspectOf(pixelViewport(camera, screen));
    glm::vec2 ndc;
    if (camera.projection == Projection::Orthographic) {
        ndc = {view.x / (camera.orthographicSize * aspect), view.y / camera.orthographicSize};
    } else {
        const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
        // A point behind the camera mirrors through the centre, like a real projection does.
        const float d = distance != 0.0f ? distance : 1e-6f;
        ndc = {view.x / (tanHalf * aspect * d), view.y / (tanHalf * d)};
    }
    return {(ndc + 1.0f) * 0.5f, distance};
}

glm::vec3 viewportToWorldPoint(const CameraView& camera, glm::ivec2 screen, glm::vec3 viewportPoint) {
    const float aspect = aspectOf(pixelViewport(camera, screen));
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
    const glm::vec3 farPoint = cameraPointAt(camera, aspect, ndc, camera.nearClip + 1.0f);
    Ray ray;
    if (camera.projection == Projection::Orthographic) {
        ray.origin = glm::vec3(camera.cameraToWorld * glm::vec4(nearPoint, 1.0f));
    } else {
        ray.origin = glm::vec3(camera.cameraToWorld[3]);
    }
    ray.direction = glm::normalize(glm::vec3(camera.cameraToWorld * glm::vec4(farPoint - nearPoint, 0.0f)));
    return ray;
}

Ray screenPointToRay(const CameraView& camera, glm::ivec2 screen, glm::vec2 screenPoint) {
    return viewportPointToRay(camera, screen,
                              glm::vec2(screenToViewportPoint(camera, screen, glm::vec3(screenPoint, 0.0f))));
}

} // namespace engine
