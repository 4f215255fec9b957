#pragma once
// RectMask: clips everything below it to its own rectangle, for drawing and for pointer hits
// (the viewport of a scroll view).

#include "engine/core/component.h"

namespace engine {

class RectMask : public Component {};

} // namespace engine
