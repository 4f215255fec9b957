#pragma once
// Draws what one camera sees: clear, background, meshes, then sprites, particles and 3D text
// back to front (renderer internal).

#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/gl_resources.h"

namespace engine {

/// Draws `camera`'s view of the list's world items into the bound frame buffer of `screen` pixels.
void drawCameraView(GlResources& res, const DrawList& list, const CameraView& camera, glm::ivec2 screen);

} // namespace engine
