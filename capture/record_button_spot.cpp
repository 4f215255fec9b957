/*
 * Shows the button while no cover is active, ignoring null covers, and calls setActive only when
 * the state must change.
 */
#include "capture/record_button_spot.h"

#include <algorithm>

void RecordButtonSpot::place() {
    if (!button) return;
    const bool covered =
        std::any_of(covers.begin(), covers.end(),
                    [](const engine::Ref<engine::SceneObject>& c) { return c && c->activeInScene(); });
    if (button->activeSelf() == covered) button->setActive(!covered);
}

void RecordButtonSpot::onDisable() {
    if (button) button->setActive(true);
}
