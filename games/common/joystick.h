#pragma once
// joystick: the hub's on-screen stick. Pressing on it and dragging sideways writes the virtual axis
// `axisName` (−1 … 1: the drag's sideways distance from the press over `range` pixels); letting go
// writes 0. While it is shown, the arrow keys drive the same axis (a desktop aid): Left −1, Right 1.
// A stick with a `verticalAxisName` also writes that axis from the drag up (+) and down (−), and
// the Up and Down keys drive it; either name may be empty (a pedal writes only the vertical one).
// The `knob` (a child rectangle) follows the finger, at most `range` pixels from its resting place
// along each axis the stick writes, and shows the keys' deflection too; it springs back when the
// stick is let go.

#include "engine/core/component.h"
#include "engine/core/rect_transform.h"
#include "engine/core/scene_object.h"
#include "engine/ui/pointer_events.h"

#include <string>

class joystick : public engine::Component,
                 public engine::PointerDownHandler,
                 public engine::DragHandler,
                 public engine::PointerUpHandler {
  public:
    std::string axisName = "Horizontal1";
    std::string verticalAxisName; ///< none when empty
    float range = 150; ///< pixels of sideways drag for a full deflection
    engine::Ref<engine::RectTransform> knob; ///< moved with the deflection; may be empty

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;
    void onUiPointerDown(engine::PointerEventData& e) override;
    void onDrag(engine::PointerEventData& e) override;
    void onUiPointerUp(engine::PointerEventData& e) override;

  private:
    void write(glm::vec2 value);
    void placeKnob(glm::vec2 value);
    /// The arrow keys' deflection; zero when none is held.
    glm::vec2 keys() const;
    bool dragging_ = false;
    bool keyDriven_ = false;
};
