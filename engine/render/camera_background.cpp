/*
 * Stores and looks up the background picture source as a runtime service, keyed by the
 * CameraBackgroundSource type.
 */
#include "engine/render/camera_background.h"

#include "engine/core/runtime.h"

namespace engine {

void setCameraBackgroundSource(Runtime& rt, std::shared_ptr<CameraBackgroundSource> source) {
    rt.setService<CameraBackgroundSource>(std::move(source));
}

CameraBackgroundSource* cameraBackgroundSource(Runtime& rt) {
    return rt.service<CameraBackgroundSource>();
}

} // namespace engine
