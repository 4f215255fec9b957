/*
 * Helpers that read touches and keys for gestures: screen areas, a test that the first two fingers
 * lie in an area, the change of a pinch, and a turn by key. They keep no state and work from the
 * current input and screen size.
 */
#include "interaction/gesture_input.h"

#include "platform/engine.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace interaction {
namespace {
bool finite(glm::vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
} // namespace

engine::Rect gestureBand() {
    const float w = static_cast<float>(engine::screenWidth());
    const float h = static_cast<float>(engine::screenHeight());
    // The last two values are width and height, so on a screen 1000 high the band runs from 250 to
    // 870.
    return {0, 0.25f * h, w, 0.62f * h};
}

engine::Rect wholeScreen() {
    return {0, 0, static_cast<float>(engine::screenWidth()), static_cast<float>(engine::screenHeight())};
}

bool insideArea(const engine::Rect& area, glm::vec2 p) {
    return p.x >= area.x && p.x < area.x + area.width && p.y >= area.y && p.y < area.y + area.height;
}

bool firstTwoInside(const engine::Input& in, const engine::Rect& area) {
    // The count is checked first, so touches 0 and 1 are read only when both exist.
    return in.touchCount() >= 2 && insideArea(area, in.touch(0).position) &&
           insideArea(area, in.touch(1).position);
}

// Positive when the fingers close in: 100 apart before and 80 now gives 20. No value means no
// usable pair, unlike 0 for an unchanged distance.
std::optional<float> pinchChange(const engine::Input& in) {
    if (in.touchCount() < 2) return std::nullopt;
    const engine::Touch& a = in.touch(0);
    const engine::Touch& b = in.touch(1);
    if (!finite(a.position) || !finite(b.position) || !finite(a.deltaPosition) || !finite(b.deltaPosition))
        return std::nullopt;
    const float before = glm::length((a.position - a.deltaPosition) - (b.position - b.deltaPosition));
    const float now = glm::length(a.position - b.position);
    const float change = before - now;
    // Finite but huge coordinates can still overflow in the lengths.
    if (!std::isfinite(change)) return std::nullopt;
    return change;
}

void turnWhileKeyHeld(engine::Transform& t) {
    if (engine::input().keyHeld(engine::Key::R)) t.rotate(glm::vec3(0, -10, 0));
}

} // namespace interaction
