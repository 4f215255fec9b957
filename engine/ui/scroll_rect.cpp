/*
 * Scrolls by moving the content's position, with the measuring done in viewport coordinates. A
 * drag stores the pressed point and the content's place at its start, and later drag events put
 * the content at that start plus the pointer's travel. Once a frame, refresh measures or applies
 * the glide speed, clamps when no drag is on, and writes the result to the scroll bars. The bars
 * call back into setAxis, and updatingBars_ keeps refresh's own writes from returning that way.
 */
#include "engine/ui/scroll_rect.h"

#include "engine/core/scene_object.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

namespace engine {

RectTransform* ScrollRect::viewRect() const {
    if (RectTransform* v = viewport.get()) return v;
    return object().rectTransform();
}

ScrollRect::Bounds ScrollRect::viewBounds() const {
    RectTransform* v = viewRect();
    if (!v) return {};
    Rect r = v->rect();
    return {r.min(), r.max()};
}

// Transforms the corners one by one, so scaled or rotated content yields the upright box that
// encloses it. The inverted start values give way to the first corner.
ScrollRect::Bounds ScrollRect::contentBounds() const {
    RectTransform* v = viewRect();
    RectTransform* c = content.get();
    if (!v || !c) return {};
    Bounds b{glm::vec2(1e30f), glm::vec2(-1e30f)};
    for (const glm::vec3& w : c->worldCorners()) {
        glm::vec2 p(v->inverseTransformPoint(w));
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

glm::vec2 ScrollRect::viewportPoint(glm::vec2 screen) const {
    RectTransform* v = viewRect();
    return v ? glm::vec2(v->inverseTransformPoint({screen, 0.0f})) : screen;
}

// Converts through the viewport's space, so `delta` means viewport units whatever the scale. It
// does no clamping: clampContent itself calls it, and setAxis and refresh clamp afterwards.
void ScrollRect::moveContent(glm::vec2 delta) {
    RectTransform* v = viewRect();
    RectTransform* c = content.get();
    if (!v || !c || delta == glm::vec2(0)) return;
    glm::vec3 local = v->inverseTransformPoint(c->position());
    c->setPosition(v->transformPoint(local + glm::vec3(delta, 0.0f)));
}

void ScrollRect::clampContent() {
    if (movementType != MovementType::Clamped) return;
    Bounds vb = viewBounds(), cb = contentBounds();
    RectTransform* c = content.get();
    if (!c) return;
    glm::vec2 offset(0);
    for (int axis = 0; axis < 2; ++axis) {
        if ((axis == 0 && !horizontal) || (axis == 1 && !vertical)) continue;
        // Content smaller than the view is held where its pivot says (a top-pivot list stays at the top).
        float excess = vb.size()[axis] - cb.size()[axis];
        float lo = cb.min[axis], hi = cb.max[axis];
        // Widens the tested range to the view's size, split by the pivot. With a view of 0..100,
        // content at 30..90 and pivot 1, the range becomes -10..90, so the content moves up 10 and
        // its top meets 100.
        if (excess > 0) {
            lo -= excess * c->pivot()[axis];
            hi += excess * (1.0f - c->pivot()[axis]);
        }
        // The range is now at least as large as the view, so at most one of its ends can lie
        // inside it.
        if (lo > vb.min[axis])
            offset[axis] = vb.min[axis] - lo;
        else if (hi < vb.max[axis])
            offset[axis] = vb.max[axis] - hi;
    }
    moveContent(offset);
}

glm::vec2 ScrollRect::normalizedPosition() const {
    Bounds vb = viewBounds(), cb = contentBounds();
    glm::vec2 out(0);
    for (int axis = 0; axis < 2; ++axis) {
        // With a view of 0..100 and content at -50..250, 200 units are hidden and the position is
        // 50 / 200 = 0.25. When nothing is hidden the answer is just 0 or 1, which avoids dividing
        // by zero.
        float hidden = cb.size()[axis] - vb.size()[axis];
        if (hidden <= 0.0001f)
            out[axis] = vb.min[axis] > cb.min[axis] + 0.0001f ? 1.0f : 0.0f;
        else
            out[axis] = (vb.min[axis] - cb.min[axis]) / hidden;
    }
    return out;
}

// Inverts normalizedPosition: with the view starting at 0, value 0.25 and 200 units hidden, the
// content's lower edge goes to -50. Under Clamped, a value beyond 0..1 is pulled back on an axis
// that may scroll.
void ScrollRect::setAxis(int axis, float value) {
    if (!content) return;
    Bounds vb = viewBounds(), cb = contentBounds();
    float hidden = cb.size()[axis] - vb.size()[axis];
    glm::vec2 delta(0);
    delta[axis] = (vb.min[axis] - value * hidden) - cb.min[axis];
    moveContent(delta);
    clampContent();
}

void ScrollRect::setNormalizedPosition(glm::vec2 p) {
    setAxis(0, p.x);
    setAxis(1, p.y);
}

void ScrollRect::listenToBars() {
    // refresh calls this each frame, so a bar assigned at run time is picked up and an unchanged
    // pair costs only this comparison.
    if (listenedH_ == horizontalScrollbar && listenedV_ == verticalScrollbar) return;
    forgetBars();
    if (Scrollbar* h = horizontalScrollbar.get())
        h->onValueChanged.add(this, [this](float v) {
            // Without this test a bar with steps would send its rounded value back during refresh
            // and make the content jump to the step.
            if (!updatingBars_) setAxis(0, v);
        });
    if (Scrollbar* v = verticalScrollbar.get())
        v->onValueChanged.add(this, [this](float val) {
            if (!updatingBars_) setAxis(1, val);
        });
    listenedH_ = horizontalScrollbar;
    listenedV_ = verticalScrollbar;
}

// Works on the remembered bars, since the public references may already name others.
void ScrollRect::forgetBars() {
    if (Scrollbar* h = listenedH_.get()) h->onValueChanged.remove(this);
    if (Scrollbar* v = listenedV_.get()) v->onValueChanged.remove(this);
    listenedH_.reset();
    listenedV_.reset();
}

void ScrollRect::onEnable() {
    listenToBars();
}

void ScrollRect::onDisable() {
    forgetBars();
    dragging_ = false;
    velocity_ = glm::vec2(0);
}

void ScrollRect::refresh(float dt) {
    listenToBars();
    RectTransform* v = viewRect();
    if (!content || !v) return;
    glm::vec2 here(v->inverseTransformPoint(content->position()));
    if (dragging_ && dt > 0) {
        // Smoothed, so the speed at release reflects the last few frames rather than the very last.
        glm::vec2 now = (here - lastContent_) / dt;
        // The weight follows the frame time: 0.02 s blends in 20% of the new speed, 0.1 s or more
        // takes it whole.
        velocity_ = glm::mix(velocity_, now, std::min(1.0f, dt * 10.0f));
    } else if (!dragging_ && inertia && dt > 0 && glm::length(velocity_) > 1.0f) {
        // The power makes the slowdown independent of frame rate: two steps of 0.5 s leave the
        // same share as one of 1 s.
        velocity_ *= std::pow(decelerationRate, dt);
        if (!horizontal) velocity_.x = 0;
        if (!vertical) velocity_.y = 0;
        moveContent(velocity_ * dt);
    } else if (!dragging_) {
        velocity_ = glm::vec2(0);
    }
    // During a drag onDrag does the clamping, and the measured speed must survive for the release.
    if (!dragging_) {
        glm::vec2 before(v->inverseTransformPoint(content->position()));
        clampContent();
        glm::vec2 after(v->inverseTransformPoint(content->position()));
        // Hitting an end stops the glide along that axis.
        for (int axis = 0; axis < 2; ++axis)
            if (before[axis] != after[axis]) velocity_[axis] = 0;
    }
    // Taken after the glide and clamp, so the next frame's difference holds only what moves the
    // content from here on.
    lastContent_ = glm::vec2(v->inverseTransformPoint(content->position()));
    Bounds vb = viewBounds(), cb = contentBounds();
    glm::vec2 pos = normalizedPosition();
    updatingBars_ = true;
    Scrollbar* bars[2] = {horizontalScrollbar.get(), verticalScrollbar.get()};
    for (int axis = 0; axis < 2; ++axis) {
        Scrollbar* b = bars[axis];
        if (!b) continue;
        // A view of 100 over content of 300 gives a handle of one third; content without extent
        // fills the bar.
        float share = cb.size()[axis] > 0 ? vb.size()[axis] / cb.size()[axis] : 1.0f;
        b->setSize(std::clamp(share, 0.0f, 1.0f));
        b->setValue(pos[axis]);
    }
    updatingBars_ = false;
    if (pos != lastPosition_) {
        // The initial -1, -1 stands for "not measured yet", so the first refresh records the
        // position without raising the event.
        bool first = lastPosition_ == glm::vec2(-1.0f);
        lastPosition_ = pos;
        if (!first) onValueChanged.raise(pos);
    }
}

void ScrollRect::onBeginDrag(PointerEventData& e) {
    RectTransform* v = viewRect();
    if (!isActiveAndEnabled() || !content || !v) return;
    dragging_ = true;
    velocity_ = glm::vec2(0);
    // From the press, not from where the threshold was crossed, so the grip point stays under the finger.
    dragStartPointer_ = viewportPoint(e.pressPosition);
    dragStartContent_ = glm::vec2(v->inverseTransformPoint(content->position()));
}

void ScrollRect::onDrag(PointerEventData& e) {
    RectTransform* v = viewRect();
    if (!dragging_ || !content || !v) return;
    glm::vec2 delta = viewportPoint(e.position) - dragStartPointer_;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    glm::vec3 current = v->inverseTransformPoint(content->position());
    // Counted from the start of the drag rather than from the last event, so clamping adds no
    // drift: after overshooting an end, the pointer must come back that far before the content
    // follows.
    glm::vec2 target = dragStartContent_ + delta;
    content->setPosition(v->transformPoint({target, current.z}));
    clampContent();
}

void ScrollRect::onEndDrag(PointerEventData&) {
    // Leaves velocity_ as it is, which is what refresh glides on when inertia is set.
    dragging_ = false;
}

} // namespace engine
