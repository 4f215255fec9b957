#pragma once
// UiSystem: the UI layers' part of the frame.
//   beginFrame  canvases are sized to the screen, then the frame's touches and mouse are routed
//               to the UI (pointer_events.h)
//   lateFrame   (after onLateFrame) grid layouts, scroll views and their bars, then the draw list
//   gui         the immediate-mode GUI passes (gui.h); returns true, so the runtime runs no pass itself
// Install it with installUi(rt) before the renderer's subsystem: the draw list is complete after
// lateFrame and the GUI list after gui.

#include "engine/core/subsystem.h"
#include "engine/ui/gui.h"
#include "engine/ui/pointer_router.h"
#include "engine/ui/ui_draw_list.h"
#include "engine/ui/ui_tree.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {

class Runtime;
class TypeRegistry;
class SceneObject;

class UiSystem : public Subsystem {
  public:
    void beginFrame(Runtime& rt) override;
    void lateFrame(Runtime& rt) override;
    bool gui(Runtime& rt) override;

    /// Lays out and snapshots the UI now, letting scroll views glide for dt seconds (the frame does it
    /// with its own time; tests and tools may call it between frames).
    void refresh(Runtime& rt, float dt = 0.0f);

    const UiDrawList& drawList() const { return drawList_; }
    const GuiDrawList& guiDrawList() const { return gui_.drawList(); }
    int guiPassCount() const { return gui_.passCount(); }

    /// The topmost object taking hits at a screen point (as of this frame's snapshot), or nullptr.
    SceneObject* raycast(glm::vec2 screen) const { return tree_.hitTest(screen); }
    std::vector<SceneObject*> raycastAll(glm::vec2 screen) const { return tree_.hitTestAll(screen); }
    /// True while the pointer (-1 mouse, else a finger id) is down and went down on the UI.
    bool isPointerOverUi(int pointerId = -1) const { return router_.isPointerOverUi(pointerId); }
    PointerRouter& router() { return router_; }

  private:
    UiComponents found_;
    UiTree tree_;
    PointerRouter router_;
    UiDrawList drawList_;
    GuiContext gui_;
};

/// Adds the UI system and the UI asset loaders to the runtime; returns the system.
UiSystem& installUi(Runtime& rt);
/// Registers Canvas, Text, Image, Button, Dropdown, Scrollbar, ScrollRect, GridLayoutGroup,
/// CanvasGroup, RectMask and ScrollPassThrough for scene files.
void registerUiTypes(TypeRegistry& r);

} // namespace engine
