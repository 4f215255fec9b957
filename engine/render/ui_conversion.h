#pragma once
// The UI's draw lists in the renderer's terms: retained UI items (screen pixels, corners) become
// UiImage / UiText, immediate-mode GUI commands (GUI pixels) become GuiTexture / GuiLabel.

#include "engine/render/draw_list.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_draw_list.h"

namespace engine {

/// Appends the UI layers' items to `out.ui`, in their order.
void appendUi(const UiDrawList& ui, DrawList& out);
/// Appends the GUI's Repaint pass to `out.gui`, in its order.
void appendGui(const GuiDrawList& gui, DrawList& out);

} // namespace engine
