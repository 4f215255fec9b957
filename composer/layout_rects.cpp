/*
 * Derives interface rectangles from another rectangle's current geometry. Two of the helpers
 * repeat this every frame and so follow later changes, while the grid is measured once at start
 * and keeps those numbers if its parent is resized afterwards.
 */
#include "composer/layout_rects.h"

#include "engine/core/scene_object.h"

namespace {
/// The parent's rectangle size, or nothing when the object has no rectangle parent.
const engine::RectTransform* parentRect(const engine::Component& c) {
    auto* p = c.object().parent();
    return p ? p->rectTransform() : nullptr;
}
float side(const engine::RectTransform& r, bool height) {
    return height ? r.rect().height : r.rect().width;
}
} // namespace

void sizeRect::onFrame() {
    auto* own = object().rectTransform();
    auto* parent = parentRect(*this);
    if (!own || !parent) return;
    const float s = side(*parent, heightSize);
    own->setSize({s * xcs, s * ycs});
}

void layoutMarkerAR::onStart() {
    auto* parent = parentRect(*this);
    if (!glg || !parent) return;
    const float s = side(*parent, heightSize);
    const float h = parent->rect().height;
    // A parent side of 1650 with xcs 0.1 gives cells 100 wide.
    glg->cellSize = {s * xcs / 1.65f, s * ycs / 1.65f};
    glg->spacing = {h * xsp * 3, h * ysp};
}

void posImage::onFrame() {
    if (rectt && rect2) rectt->setPosition(rect2->position());
}
