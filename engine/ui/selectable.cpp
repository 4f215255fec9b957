/*
 * Derives whether a control reacts and tints its graphic from that and the press flag.
 */
#include "engine/ui/selectable.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"

namespace engine {

bool Selectable::isInteractable() const {
    return interactable && isActiveAndEnabled() && groupStateOf(object()).interactable;
}

void Selectable::updateTint() {
    Graphic* g = targetGraphic.get();
    if (!g) return;
    bool live = isInteractable();
    // Disabled wins over pressed, so a control switched off while held shows disabledColor.
    g->tint = !live ? disabledColor : pressed_ ? pressedColor : normalColor;
}

void Selectable::onUiPointerDown(PointerEventData&) {
    pressed_ = isInteractable();
}

void Selectable::onUiPointerUp(PointerEventData&) {
    pressed_ = false;
}

} // namespace engine
