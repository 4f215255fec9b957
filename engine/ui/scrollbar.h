#pragma once
// Scrollbar: a value 0..1 shown by the position of a handle along the bar, set by code or by dragging
// the handle. `size` is the handle's share of the bar (a scroll view sets it to the visible share).

#include "engine/core/event.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/operation_binding.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/selectable.h"

#include <vector>

namespace engine {

class Scrollbar : public Selectable, public BeginDragHandler, public DragHandler {
  public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    Ref<RectTransform> handleRect; ///< moved inside its parent's rectangle by the value
    Direction direction = Direction::LeftToRight;
    int numberOfSteps = 0; ///< 0 or 1: continuous; n > 1: the value snaps to n evenly spaced steps
    Event<float> onValueChanged;
    std::vector<OperationBinding> onValueChangedBindings;

    float value() const { return value_; }
    /// Clamps to 0..1 (and snaps to the steps); raises onValueChanged when the value changed.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    float size() const { return size_; }
    void setSize(float s);
    bool isVertical() const {
        return direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    }

    void onCreate() override;
    void onUiPointerDown(PointerEventData& e) override;
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;

  private:
    friend void registerUiTypes(TypeRegistry&);
    float clampValue(float v) const;
    void updateHandle();
    /// Where a screen point lies along the bar, 0..1 in the value's direction.
    float fractionAt(glm::vec2 screen) const;
    float value_ = 0.0f;
    float size_ = 0.2f;
    float grabOffset_ = 0.0f;
};

template <> struct EnumNames<Scrollbar::Direction> {
    static std::vector<std::pair<std::string, Scrollbar::Direction>> names() {
        return {{"leftToRight", Scrollbar::Direction::LeftToRight},
                {"rightToLeft", Scrollbar::Direction::RightToLeft},
                {"bottomToTop", Scrollbar::Direction::BottomToTop},
                {"topToBottom", Scrollbar::Direction::TopToBottom}};
    }
};

} // namespace engine
