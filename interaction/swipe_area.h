#pragma once
// The touch area both swipe pagers listen in: the middle of the screen, clear of headers and bars.

#include "engine/core/rect_transform.h"

namespace interaction {

/// (0.2 W, 0.25 H, 0.6 W, 0.6 H) in screen pixels (origin bottom-left) for the current screen.
engine::Rect swipeArea();

} // namespace interaction
