#pragma once
// Canvas: the root of a screen-space UI layer. Each frame the UI system sizes its RectTransform to the
// screen divided by the scale factor and scales it back up, so children are laid out in canvas units
// and their world corners come out in screen pixels (origin bottom-left). Layers with a higher sort
// order are drawn above and take pointer hits first. A canvas inside another canvas is just part of it.

#include "engine/core/component.h"

#include <glm/vec2.hpp>

namespace engine {

class Canvas : public Component {
  public:
    int sortOrder = 0;
    /// Canvas units to screen pixels, used while no reference resolution is set.
    float scaleFactor = 1.0f;
    /// When set (non-zero), the scale follows the screen: 1 at this resolution.
    glm::vec2 referenceResolution{0.0f};
    /// With a reference resolution: 0 matches the width, 1 the height, between blends them.
    float matchWidthOrHeight = 0.0f;

    /// The scale in force for a screen of that size.
    float scaleFor(glm::vec2 screen) const;
    /// The scale applied by the last refresh.
    float appliedScale() const { return applied_; }
    /// Sizes and places the canvas for a screen of that size (the UI system calls it every frame).
    void refresh(glm::vec2 screen);
    /// True when no canvas lies above this one in the tree.
    bool isRoot() const;

  private:
    float applied_ = 1.0f;
};

} // namespace engine
