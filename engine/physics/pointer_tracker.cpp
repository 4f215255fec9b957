/*
 * Turns changes of the held flag between frames into press, release and click events.
 */
#include "engine/physics/pointer_tracker.h"

namespace engine {

std::vector<PointerEvent> PointerTracker::update(bool held, ColliderId under) {
    std::vector<PointerEvent> events;
    if (held && !held_) {
        // May be none; a press on empty space then ends without events.
        pressed_ = under;
        if (under) events.push_back({PointerPhase::Pressed, under});
    } else if (!held && held_ && pressed_) {
        events.push_back({PointerPhase::Released, pressed_});
        if (under == pressed_) events.push_back({PointerPhase::Clicked, pressed_});
        pressed_ = {};
    }
    held_ = held;
    return events;
}

void PointerTracker::forget(ColliderId collider) {
    // held_ stays set, so holding on starts no new press.
    if (pressed_ == collider) pressed_ = {};
}

} // namespace engine
