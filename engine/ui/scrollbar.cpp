/*
 * Turns a value and a handle size, both 0..1, into the handle's anchors, and turns pointer
 * positions back into a value by the inverse mapping. A press fixes the grip offset that later
 * drags subtract, so it has to come first. Drags end in setValue, which snaps, moves the handle
 * and then notifies.
 */
#include "engine/ui/scrollbar.h"

#include "engine/core/scene_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Scrollbar::clampValue(float v) const {
    // std::clamp would let NaN through, so it becomes 0 first.
    if (std::isnan(v)) v = 0.0f;
    v = std::clamp(v, 0.0f, 1.0f);
    if (numberOfSteps > 1) {
        float steps = static_cast<float>(numberOfSteps - 1);
        // Five steps give quarters: 0.3 * 4 rounds to 1, so the value becomes 0.25.
        v = std::round(v * steps) / steps;
    }
    return v;
}

void Scrollbar::setValue(float v) {
    float before = value_;
    setValueWithoutNotify(v);
    // Compared after snapping, so a drag that stays within one step notifies nobody.
    if (value_ == before) return;
    // A binding may destroy this bar, so the reference is tested before the member event is
    // touched.
    Ref<Scrollbar> self(this);
    invokeAll(onValueChangedBindings, "scroll bar '" + object().path() + "'", static_cast<double>(value_));
    if (self) onValueChanged.raise(value_);
}

void Scrollbar::setValueWithoutNotify(float v) {
    value_ = clampValue(v);
    updateHandle();
}

void Scrollbar::setSize(float s) {
    size_ = std::isnan(s) ? 0.0f : std::clamp(s, 0.0f, 1.0f);
    updateHandle();
}

void Scrollbar::onCreate() {
    value_ = clampValue(value_);
    size_ = std::clamp(size_, 0.0f, 1.0f);
    updateHandle();
}

void Scrollbar::updateHandle() {
    RectTransform* h = handleRect.get();
    if (!h) return;
    int axis = isVertical() ? 1 : 0;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    // Value 0.25 with size 0.2 starts at 0.2; reversed, it starts at 1 - 0.2 - 0.2 = 0.6.
    float start = value_ * (1.0f - size_);
    if (reversed) start = 1.0f - start - size_;
    glm::vec2 lo = h->anchorMin(), hi = h->anchorMax();
    lo[axis] = start;
    hi[axis] = start + size_;
    lo[1 - axis] = 0.0f;
    hi[1 - axis] = 1.0f;
    if (lo != h->anchorMin() || hi != h->anchorMax()) h->setAnchors(lo, hi);
}

// Measures in the rectangle the handle's anchors refer to, falling back to the bar's own. The
// result is not clamped: points past the ends give less than 0 or more than 1.
float Scrollbar::fractionAt(glm::vec2 screen) const {
    const RectTransform* area = handleRect && handleRect->parent() && handleRect->parent()->isRect()
                                    ? static_cast<const RectTransform*>(handleRect->parent())
                                    : object().rectTransform();
    if (!area) return value_;
    int axis = isVertical() ? 1 : 0;
    glm::vec2 local(area->inverseTransformPoint({screen, 0.0f}));
    Rect r = area->rect();
    float extent = axis == 0 ? r.width : r.height;
    if (extent <= 0) return 0.0f;
    float f = (local[axis] - r.min()[axis]) / extent;
    bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    return reversed ? 1.0f - f : f;
}

void Scrollbar::onUiPointerDown(PointerEventData& e) {
    Selectable::onUiPointerDown(e);
    if (!isInteractable()) return;
    // Grabbing the handle keeps the grip point; a press beside it jumps the handle's centre there.
    float f = fractionAt(e.position);
    float start = value_ * (1.0f - size_);
    // With value 0.5 and size 0.2, a press at 0.45 stores -0.05, and a drag at that same point
    // gives 0.5 again.
    grabOffset_ = (f >= start && f <= start + size_) ? f - (start + size_ / 2) : 0.0f;
    if (grabOffset_ == 0.0f && (f < start || f > start + size_)) onDrag(e);
}

// Nothing to do, as the press has already set the grip.
void Scrollbar::onBeginDrag(PointerEventData&) {}

void Scrollbar::onDrag(PointerEventData& e) {
    if (!isInteractable()) return;
    float travel = 1.0f - size_;
    // A handle that fills the bar has no travel, and the division below would be by zero.
    if (travel <= 0) return;
    float f = fractionAt(e.position) - grabOffset_;
    setValue((f - size_ / 2) / travel);
}

} // namespace engine
