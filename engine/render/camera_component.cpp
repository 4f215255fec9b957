/*
 * Turns a Camera component into the CameraView that the conversion functions take, and finds the
 * cameras of the running scenes. Each conversion builds a fresh view, so changes to the fields,
 * the transform or the background's lens show up on the next call.
 */
#include "engine/render/camera_component.h"

#include "engine/core/runtime.h"
#include "engine/render/camera_background.h"
#include "engine/render/scene_walk.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>

namespace engine {

CameraView Camera::view() const {
    CameraView v;
    v.enabled = isActiveAndEnabled();
    v.projection = projection;
    v.fieldOfView = fieldOfView;
    v.orthographicSize = orthographicSize;
    v.nearClip = nearClip;
    v.farClip = farClip;
    v.clear = clearFlags;
    v.clearColor = backgroundColor;
    v.depth = depth;
    v.viewportRect = rect;
    // Narrowing keeps the low 32 bits, so -1 becomes 0xffffffff and matches every layer.
    v.cullingMask = static_cast<std::uint32_t>(cullingMask);
    // Scale is left out: a camera's view does not stretch with its object.
    const Transform& t = transform();
    // The z flip applies first: a view point two units ahead, (0, 0, -2), becomes (0, 0, 2) on the
    // object's forward axis before rotation and translation.
    v.cameraToWorld = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation()) *
                      glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    if (const auto* background = getComponent<CameraBackground>(); background && background->enabled()) {
        v.backgroundFit = background->fit;
        // Without a source, or when it knows no lens, the view's lens stays empty and fieldOfView
        // applies.
        if (CameraBackgroundSource* source = cameraBackgroundSource(runtime())) v.lens = source->lens();
    }
    return v;
}

glm::ivec2 Camera::screenSize() const {
    const Application& app = runtime().app();
    // At least one pixel each way, so the aspect and pixel divisions have a usable screen before a
    // size is known.
    return {std::max(1, app.screenWidth), std::max(1, app.screenHeight)};
}

glm::vec3 Camera::worldToScreenPoint(glm::vec3 world) const {
    return engine::worldToScreenPoint(view(), screenSize(), world);
}

glm::vec3 Camera::screenToWorldPoint(glm::vec3 screenPoint) const {
    return engine::screenToWorldPoint(view(), screenSize(), screenPoint);
}

glm::vec3 Camera::worldToViewportPoint(glm::vec3 world) const {
    return engine::worldToViewportPoint(view(), screenSize(), world);
}

Ray Camera::screenPointToRay(glm::vec2 screenPoint) const {
    return engine::screenPointToRay(view(), screenSize(), screenPoint);
}

std::vector<Camera*> Camera::allCameras(Runtime& rt) {
    std::vector<Camera*> cameras;
    forEachActiveObject(rt, [&](SceneObject& o) {
        for (Camera* c : o.getComponents<Camera>())
            if (c->enabled()) cameras.push_back(c);
    });
    // Stability keeps cameras of equal depth in the order the walk found them.
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return cameras;
}

Camera* Camera::main(Runtime& rt) {
    const std::vector<Camera*> cameras = allCameras(rt);
    // The list is sorted, so among several tagged cameras the one of lowest depth wins.
    for (Camera* c : cameras)
        if (c->object().compareTag("MainCamera")) return c;
    return cameras.empty() ? nullptr : cameras.front();
}

} // namespace engine
