#pragma once
// RectTransform: the transform of a UI object, a rectangle placed relative to its parent's
// rectangle by anchors (fractions of the parent), an anchored position and a size.
// The local position follows from those; changing a parent's size re-lays its children.

#include "engine/core/transform.h"

#include <array>
#include <glm/vec2.hpp>

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 size() const { return {width, height}; }
    glm::vec2 center() const { return {x + width / 2, y + height / 2}; }
    bool contains(glm::vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
};

class RectTransform : public Transform {
  public:
    using Transform::Transform;
    bool isRect() const override { return true; }

    glm::vec2 anchorMin() const { return anchorMin_; }
    glm::vec2 anchorMax() const { return anchorMax_; }
    void setAnchors(glm::vec2 min, glm::vec2 max);
    glm::vec2 pivot() const { return pivot_; }
    void setPivot(glm::vec2 p);
    /// Position of the pivot relative to the anchors' reference point.
    glm::vec2 anchoredPosition() const { return anchoredPos_; }
    void setAnchoredPosition(glm::vec2 p);
    /// Size added to the anchors' span (with both anchors at one point, it is the size).
    glm::vec2 sizeDelta() const { return sizeDelta_; }
    void setSizeDelta(glm::vec2 s);

    /// Width and height of the rectangle.
    glm::vec2 size() const;
    /// Sets the width and height, keeping the anchors.
    void setSize(glm::vec2 s);
    /// The rectangle in local coordinates, relative to the pivot.
    Rect rect() const;
    /// The four corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> worldCorners() const;

    /// Re-computes the local position and lays out the children again (after a parent's size change).
    void relayout();

    /// A top-level rectangle (a canvas) has no parent rectangle; its size is given directly.
    void setRootSize(glm::vec2 s);

  protected:
    void poseChanged() override;
    void reparentedKeepingLocal() override { relayout(); }

  private:
    glm::vec2 anchorReference() const;
    glm::vec2 parentSize() const;
    glm::vec2 parentMin() const;
    void layoutChildren();

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 anchoredPos_{0};
    glm::vec2 sizeDelta_{100};
    bool relayingOut_ = false;
};

} // namespace engine
