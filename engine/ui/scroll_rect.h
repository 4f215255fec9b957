#pragma once
// ScrollRect: a scroll view. Dragging inside it moves `content` within `viewport` (its own rectangle
// when unset); the normalized position runs 0..1 on each axis (0 = left / bottom edge shown, 1 = right /
// top edge shown) and is shown by the optional scroll bars, which also move the content when their
// value is set. List items pass their drags on here (see ScrollPassThrough, passToParent). With
// inertia the content keeps gliding after a flick, slowing by `decelerationRate` per second.

#include "engine/core/event.h"
#include "engine/core/rect_transform.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/scrollbar.h"

#include <glm/vec2.hpp>

namespace engine {

class ScrollRect : public Component,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler {
  public:
    enum class MovementType { Clamped, Unrestricted };

    Ref<RectTransform> content;
    Ref<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    bool inertia = true;
    float decelerationRate = 0.135f; ///< share of the speed left after one second
    Ref<Scrollbar> horizontalScrollbar;
    Ref<Scrollbar> verticalScrollbar;
    /// Raised with the normalized position when the content moved (checked once a frame).
    Event<glm::vec2> onValueChanged;

    /// Viewport units per second the content is gliding at (after a flick).
    glm::vec2 velocity() const { return velocity_; }
    /// Ends a glide.
    void stopMovement() { velocity_ = glm::vec2(0); }

    /// Where the content is: 0..1 per axis (0 left / bottom edge shown, 1 right / top edge shown).
    glm::vec2 normalizedPosition() const;
    /// Moves the content so that this normalized position shows (per axis, only where it can scroll).
    void setNormalizedPosition(glm::vec2 p);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setHorizontalNormalizedPosition(float v) { setAxis(0, v); }
    void setVerticalNormalizedPosition(float v) { setAxis(1, v); }

    /// Glides by dt seconds of inertia, then puts the scroll bars in line with the content (the UI
    /// system calls it after onLateFrame with the frame's unscaled time).
    void refresh(float dt = 0.0f);

    void onEnable() override;
    void onDisable() override;
    void onInitializePotentialDrag(PointerEventData&) override { velocity_ = glm::vec2(0); }
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;

  private:
    struct Bounds {
        glm::vec2 min{0}, max{0};
        glm::vec2 size() const { return max - min; }
    };
    RectTransform* viewRect() const;
    /// The viewport's and the content's rectangles in viewport coordinates.
    Bounds viewBounds() const;
    Bounds contentBounds() const;
    void setAxis(int axis, float value);
    /// Moves the content by `delta` viewport units, then keeps it in bounds when clamped.
    void moveContent(glm::vec2 delta);
    void clampContent();
    glm::vec2 viewportPoint(glm::vec2 screen) const;
    void listenToBars();
    void forgetBars();

    bool dragging_ = false;
    glm::vec2 dragStartPointer_{0};
    glm::vec2 dragStartContent_{0};
    glm::vec2 velocity_{0};
    glm::vec2 lastContent_{0};
    bool updatingBars_ = false;
    Ref<Scrollbar> listenedH_, listenedV_;
    glm::vec2 lastPosition_{-1.0f};
};

template <> struct EnumNames<ScrollRect::MovementType> {
    static std::vector<std::pair<std::string, ScrollRect::MovementType>> names() {
        return {{"clamped", ScrollRect::MovementType::Clamped},
                {"unrestricted", ScrollRect::MovementType::Unrestricted}};
    }
};

} // namespace engine
