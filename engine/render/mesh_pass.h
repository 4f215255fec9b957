#pragma once
// Drawing one camera's meshes, plain and skinned, under the frame's lights (renderer internal).

#include "engine/render/draw_list.h"
#include "engine/render/gl_resources.h"

#include <glm/mat4x4.hpp>

namespace engine {

/// Opaque meshes in the order given; then see-through ones (colour alpha below 1, or blended),
/// back to front and without writing depth, so that what lies behind them still shows.
void drawCameraMeshes(GlResources& res, const DrawList& list, const CameraView& camera,
                      const glm::mat4& viewProj);

} // namespace engine
