#pragma once
// What both swipe pagers share: the touch area they listen in (the middle of the screen, clear of
// headers and bars), how a touch starts its travel, and the step of their settling motion.

#include "engine/core/rect_transform.h"
#include "platform/engine.h"

#include <glm/vec3.hpp>

namespace interaction {

/// (0.2 W, 0.25 H, 0.6 W, 0.6 H) in screen pixels (origin bottom-left) for the current screen.
engine::Rect swipeArea();

/// A new touch starts a new travel: one that begins in the area starts at its position (fp = lp, so a
/// plain tap travels nowhere); one that begins outside leaves fp and clears the travel (lp = fp), so
/// its release can't turn a page with the distance of an earlier swipe.
void startTravel(const engine::Rect& area, const engine::Touch& began, glm::vec3& fp, glm::vec3& lp);

/// The share of the remaining way a settling motion covers in a frame of dt seconds: 5 dt, at most
/// the whole way (a long frame must not carry the strip past its page).
float settleStep(float dt);

} // namespace interaction
