#pragma once
// UiTree: this frame's snapshot of the UI layers: the root canvases in sort order and every graphic
// in drawing order with what the canvas groups and masks above it say. Hit tests and the draw list
// both read it. The snapshot holds plain pointers: use it within the frame it was built in.

#include "engine/core/rect_transform.h"
#include "engine/ui/ui_draw_list.h"

#include <glm/vec2.hpp>

#include <array>
#include <vector>

namespace engine {

class Runtime;
class Canvas;
class Graphic;
class SceneObject;

struct UiElement {
    Graphic* graphic = nullptr;
    std::array<glm::vec2, 4> corners{}; ///< screen pixels, bottom-left first
    float scale = 1.0f;                 ///< screen pixels per canvas unit (vertical)
    float alpha = 1.0f;                 ///< canvas groups' alpha
    bool takesHits = false;             ///< raycast target, not blocked by a canvas group
    bool clipped = false;
    Rect clip; ///< screen pixels
    int canvasSortOrder = 0;
};

class GridLayoutGroup;
class ScrollRect;
class Selectable;

/// The UI components of the active and persistent scenes that take part in a frame (active, enabled).
struct UiComponents {
    std::vector<Canvas*> canvases; ///< root canvases only, in tree order
    std::vector<GridLayoutGroup*> grids;
    std::vector<ScrollRect*> scrollViews;
    std::vector<Selectable*> selectables;
    void clear() {
        selectables.clear();
        canvases.clear();
        grids.clear();
        scrollViews.clear();
    }
};
/// One walk over both scenes.
void collectUiComponents(Runtime& rt, UiComponents& out);

class UiTree {
  public:
    /// Sizes every root canvas for the screen and collects the graphics in drawing order.
    void rebuild(Runtime& rt, glm::vec2 screen);
    /// The same for canvases already collected.
    void rebuild(const std::vector<Canvas*>& rootCanvases, glm::vec2 screen);
    const std::vector<Canvas*>& canvases() const { return canvases_; }
    const std::vector<UiElement>& elements() const { return elements_; }

    /// The object of the topmost graphic taking hits at a screen point, or nullptr.
    SceneObject* hitTest(glm::vec2 screen) const;
    /// Every such object under the point, topmost first.
    std::vector<SceneObject*> hitTestAll(glm::vec2 screen) const;

    /// Fills a draw list with the visible images and texts.
    void buildDrawList(UiDrawList& out) const;

  private:
    static bool contains(const UiElement& e, glm::vec2 p);
    std::vector<Canvas*> canvases_;
    std::vector<UiElement> elements_;
};

} // namespace engine
