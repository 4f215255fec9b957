#pragma once
// What the model-manipulation gestures share: their touch areas, the pinch distance of the first two
// touches, and the desktop testing aid (key R held turns a model by -10 degrees about its local Y).

#include "engine/core/input.h"
#include "engine/core/rect_transform.h"

#include <optional>

namespace interaction {

/// The band from 25 % to 87 % of the screen height, full width: (0, 0.25 H, W, 0.62 H).
engine::Rect gestureBand();
/// The whole screen (0, 0, W, H).
engine::Rect wholeScreen();
/// Half-open test: x <= px < x + w and y <= py < y + h.
bool insideArea(const engine::Rect& area, glm::vec2 p);
/// True when touches 0 and 1 both lie inside the area (false with fewer than two touches).
bool firstTwoInside(const engine::Input& in, const engine::Rect& area);

/// Previous distance minus current distance of touches 0 and 1, each previous position being the
/// current one minus its delta: positive when the fingers close. Nothing with fewer than two
/// touches or when a position or delta is no finite number.
std::optional<float> pinchChange(const engine::Input& in);

/// The keyboard aid: while R is held, turns `t` by (0, -10, 0) degrees about its local axes.
void turnWhileKeyHeld(engine::Transform& t);

} // namespace interaction
