#pragma once
// Draws the UI (screen pixels, origin bottom-left) and then the immediate-mode GUI (GUI pixels,
// origin top-left) over the cameras' pictures, in the order the items were added (renderer internal).

#include "engine/render/draw_list.h"
#include "engine/render/gl_resources.h"

namespace engine {

/// Draws the list's UI and GUI items into the bound frame buffer of `screen` pixels.
void drawScreenOverlay(GlResources& res, const DrawList& list, glm::ivec2 screen);

} // namespace engine
