#pragma once
// Animation events reach the game as operations called by name on the animated object.

#include "engine/animation/animation_clip.h"

#include <string>

namespace engine {

class Component;

/// Calls the event's operation on the owner's object with the event's argument (if any). "Type.operation"
/// calls it on the first component of that type; a bare "operation" on the first component whose
/// type has an operation of that name taking as many arguments. A missing operation or one that
/// throws is logged (naming the owner, e.g. "Animator on 'Hero'") and the animation goes on.
/// Returns true if an operation ran without throwing.
bool callAnimationEvent(const Component& owner, const AnimationEvent& event);

} // namespace engine
