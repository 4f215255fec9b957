#pragma once
// What a camera through a pinhole lens sees of flat prints at known poses: each print is painted
// into the picture where the lens projects it, over a plain wall. The scripted tracking double films
// this, so a scripted pose shows its print behind the content placed on it.

#include "engine/image/texture.h"
#include "engine/render/camera.h"
#include "platform/ar_tracking.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {

struct PrintInView {
    TexturePtr picture;   ///< the print as printed (rows bottom-up, the top edge last)
    glm::vec2 size{0};    ///< metres: along its right edge, along its top edge
    TargetPose pose;      ///< in camera space, the target's axes (x right edge, y out of the print, z top)
};

/// Paints the prints into `into` (resized to the lens's picture size, RGB) over `wall`, or over a
/// plain grey when `wall` is null. Nearer prints cover farther ones.
void paintPrintsInView(Texture2D& into, const CameraLens& lens, std::vector<PrintInView> prints,
                       const Texture2D* wall);

} // namespace engine
