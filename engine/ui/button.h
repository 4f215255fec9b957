#pragma once
// Button: raises its click when the pointer goes down and up on it while it is interactable.
// Listeners come from code (onClick.add / remove) and from the scene file ("onClick" bindings);
// the file's bindings run first.

#include "engine/core/event.h"
#include "engine/ui/operation_binding.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/selectable.h"

#include <vector>

namespace engine {

class Button : public Selectable, public PointerClickHandler {
  public:
    Event<> onClick;
    std::vector<OperationBinding> onClickBindings;

    /// Clicks the button as the pointer would (nothing happens unless it is interactable).
    void click();
    void onPointerClick(PointerEventData& e) override;
};

} // namespace engine
