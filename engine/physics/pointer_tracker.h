#pragma once
// Press / release bookkeeping for "a tap on its collider".
//
// Each frame the caller picks the collider under the primary pointer (PhysicsWorld::pick on the
// ray through the pointer) and feeds it here with whether the pointer is held.

#include <vector>

#include "engine/physics/physics_types.h"

namespace engine {

enum class PointerPhase {
    Pressed,  ///< the pointer went down over the collider
    Released, ///< the pointer went up after pressing the collider, wherever it is now
    Clicked,  ///< released over the same collider it pressed (follows Released)
};

struct PointerEvent {
    PointerPhase phase = PointerPhase::Pressed;
    ColliderId collider;
};

class PointerTracker {
  public:
    /// One frame of the primary pointer; `under` is the collider under it, or none.
    std::vector<PointerEvent> update(bool held, ColliderId under);
    /// Forgets a removed collider so that no release is reported for it.
    void forget(ColliderId collider);
    /// The collider pressed and not yet released, or none.
    ColliderId pressed() const { return pressed_; }

  private:
    bool held_ = false;
    ColliderId pressed_;
};

} // namespace engine
