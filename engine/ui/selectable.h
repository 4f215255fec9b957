#pragma once
// Selectable: the base of controls the user operates (buttons, drop-downs, scroll bars). Its target
// graphic is tinted by the control's state: normal, pressed (while a pointer holds it) or disabled
// (not interactable). The UI system updates the tint after onLateFrame.

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_events.h"

#include <glm/vec4.hpp>

namespace engine {

class Graphic;

class Selectable : public Component, public PointerDownHandler, public PointerUpHandler {
  public:
    bool interactable = true;
    Ref<Graphic> targetGraphic; ///< tinted by the state; none: no tint
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    /// Reacts now: interactable, enabled, active, and no canvas group above says otherwise.
    bool isInteractable() const;
    /// A pointer went down on it and has not come up yet.
    bool isPressed() const { return pressed_; }
    /// Puts the state's colour on the target graphic.
    void updateTint();

    void onUiPointerDown(PointerEventData& e) override;
    void onUiPointerUp(PointerEventData& e) override;
    void onDisable() override { pressed_ = false; }

  private:
    bool pressed_ = false;
};

} // namespace engine
