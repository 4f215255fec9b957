/*
 * Places a rectangle by turning anchors, pivot, anchored position and size delta into a local
 * position, and works out its size on demand from the parent chain. The setters store their value
 * and call relayout(), which writes the position and then recurses into child rectangles, since
 * their geometry depends on this one. In the other direction, poseChanged() turns a new local
 * position back into an anchored position.
 */
#include "engine/core/rect_transform.h"

#include "engine/core/scene_object.h"

namespace engine {

namespace {
// Null for a top-level transform and for one whose parent is not a rectangle. The cast relies on
// isRect() being true only for RectTransform.
const RectTransform* parentRect(const Transform& t) {
    const Transform* p = t.parent();
    return p && p->isRect() ? static_cast<const RectTransform*>(p) : nullptr;
}
} // namespace

glm::vec2 RectTransform::parentSize() const {
    const RectTransform* p = parentRect(*this);
    return p ? p->size() : glm::vec2(0);
}

glm::vec2 RectTransform::parentMin() const {
    const RectTransform* p = parentRect(*this);
    return p ? p->rect().min() : glm::vec2(0);
}

void RectTransform::setAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin_ = min;
    anchorMax_ = max;
    relayout();
}

void RectTransform::setPivot(glm::vec2 p) {
    pivot_ = p;
    relayout();
}

void RectTransform::setAnchoredPosition(glm::vec2 p) {
    anchoredPos_ = p;
    relayout();
}

void RectTransform::setSizeDelta(glm::vec2 s) {
    sizeDelta_ = s;
    relayout();
}

// Not cached: each call walks up through the parent rectangles. In an 800 wide parent, anchors 0
// to 1 with a delta of -20 give 780. Without a parent rectangle the size is just the delta.
glm::vec2 RectTransform::size() const {
    return parentSize() * (anchorMax_ - anchorMin_) + sizeDelta_;
}

void RectTransform::setSize(glm::vec2 s) {
    // The inverse of size(): to be 300 wide in an 800 wide parent with anchors 0.25 to 0.5, the
    // delta becomes 300 - 200 = 100.
    setSizeDelta(s - parentSize() * (anchorMax_ - anchorMin_));
}

void RectTransform::setRootSize(glm::vec2 s) {
    anchorMin_ = anchorMax_ = glm::vec2(0);
    setSizeDelta(s);
}

Rect RectTransform::rect() const {
    glm::vec2 s = size();
    // The pivot is the local origin, so a 100 by 40 rectangle with pivot 0.5 starts at (-50, -20).
    return {-pivot_.x * s.x, -pivot_.y * s.y, s.x, s.y};
}

std::array<glm::vec3, 4> RectTransform::worldCorners() const {
    Rect r = rect();
    return {transformPoint({r.x, r.y, 0}), transformPoint({r.x, r.y + r.height, 0}),
            transformPoint({r.x + r.width, r.y + r.height, 0}), transformPoint({r.x + r.width, r.y, 0})};
}

// The point between the anchors that the pivot picks, in the parent's local space. For a parent
// spanning -400 to 400, anchors 0.5 to 1 and pivot 0.5 give -400 + 800 * 0.75 = 200.
glm::vec2 RectTransform::anchorReference() const {
    return parentMin() + parentSize() * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
}

void RectTransform::relayout() {
    if (parentRect(*this)) {
        // Keeps poseChanged() from deriving anchoredPos_ back from the position that is being
        // computed from it. Depth is not part of the layout, so z is carried over.
        relayingOut_ = true;
        setLocalPosition({anchorReference() + anchoredPos_, localPosition().z});
        relayingOut_ = false;
    }
    layoutChildren();
}

void RectTransform::poseChanged() {
    // A local position set from outside moves the anchored position along with it.
    if (!relayingOut_ && parentRect(*this)) anchoredPos_ = glm::vec2(localPosition()) - anchorReference();
}

void RectTransform::layoutChildren() {
    SceneObject& o = object();
    for (int i = 0; i < o.childCount(); ++i) {
        Transform& t = o.child(i)->transform();
        // The recursion stops at a child that is not a rectangle; rectangles below it have no
        // parent rectangle to follow.
        if (t.isRect()) static_cast<RectTransform&>(t).relayout();
    }
}

} // namespace engine
