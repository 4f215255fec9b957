/*
 * Runs a click's file bindings and then its code listeners, provided the button is interactable.
 */
#include "engine/ui/button.h"

#include "engine/core/scene_object.h"

namespace engine {

void Button::click() {
    if (!isInteractable()) return;
    // A binding may destroy this button, so self is tested before its event is touched.
    Ref<Button> self(this);
    invokeAll(onClickBindings, "button '" + object().path() + "'");
    if (self) onClick.raise();
}

void Button::onPointerClick(PointerEventData&) {
    click();
}

} // namespace engine
