#pragma once
// Drawing the meshes, plain and skinned, under the frame's lights (renderer internal).
//
// Each frame's mesh work comes in two halves: what the draws need is worked out first (the skinned
// draws' joints staged in one block, each camera's draws as commands with their uniform values,
// in drawing order), then the GL calls are made from that alone. A driver that shades vertices on
// the calling thread (a software one) spends its time in the second half, which is timed apart
// (GlResources::meshSubmitTime).

#include "engine/render/draw_list.h"
#include "engine/render/gl_resources.h"

#include <glm/mat4x4.hpp>

namespace engine {

/// Stages every skinned draw's joints (res.jointStaging, res.jointOffsets) and uploads them in one
/// buffer, so that no draw waits for the one before to finish with a shared buffer. Once a frame.
void uploadFrameJoints(GlResources& res, const DrawList& list);

/// Opaque meshes in the order given; then see-through ones (colour alpha below 1, or blended),
/// back to front and without writing depth, so that what lies behind them still shows.
void drawCameraMeshes(GlResources& res, const DrawList& list, const CameraView& camera,
                      const glm::mat4& viewProj);

} // namespace engine
