#pragma once
// The part of a UI image that a fill amount leaves visible, as triangles in the unit square
// (0,0 bottom-left .. 1,1 top-right). The same coordinates serve as position and uv fraction.

#include "engine/render/draw_list.h"

#include <glm/vec2.hpp>

#include <vector>

namespace engine {

/// Triangle list (three points each) covering the filled part; empty when nothing shows.
std::vector<glm::vec2> fillTriangles(FillMethod method, float amount, int origin, bool clockwise);

} // namespace engine
