/*
 * Turns a fill method and amount into triangles over the visible part of the unit square.
 * fillTriangles cleans the amount and picks the shape: straight fills become one rectangle, a
 * partial radial fill a fan from the centre to the square's border. All triangles wind
 * counter-clockwise.
 */
#include "engine/render/image_fill.h"

#include <glm/gtc/constants.hpp>
#include <glm/trigonometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// `a` must be the lower-left corner and `b` the upper-right, or the winding flips.
void addRect(std::vector<glm::vec2>& out, glm::vec2 a, glm::vec2 b) {
    out.insert(out.end(), {a, {b.x, a.y}, b, a, b, {a.x, b.y}});
}

// Where a ray from the centre at `degrees` leaves the unit square.
glm::vec2 squareEdgePoint(float degrees) {
    const glm::vec2 d{std::cos(glm::radians(degrees)), std::sin(glm::radians(degrees))};
    // Stretches the longer component to 0.5. At 45 degrees both are 0.707, so t is 0.707 and the
    // point is the corner (1, 1).
    const float t = 0.5f / std::max(std::abs(d.x), std::abs(d.y));
    return glm::vec2(0.5f) + d * t;
}

void addRadial(std::vector<glm::vec2>& out, float amount, int origin, bool clockwise) {
    static constexpr float kStart[] = {-90.0f, 0.0f, 90.0f, 180.0f}; // bottom, right, top, left
    const float start = kStart[std::clamp(origin, 0, 3)];
    const float dir = clockwise ? -1.0f : 1.0f;
    const float sweep = amount * 360.0f;
    // Sweep offsets at which the boundary bends: the square's corners inside the swept range.
    std::vector<float> offsets{0.0f};
    for (float corner : {45.0f, 135.0f, 225.0f, 315.0f}) {
        // Degrees from the start to the corner, measured in the fill's direction; 720 keeps fmod's
        // input positive. Clockwise from the top, the corner at 315 gives -225 + 720 = 495, so
        // 135.
        const float s = std::fmod((corner - start) * dir + 720.0f, 360.0f);
        if (s > 0.0f && s < sweep) offsets.push_back(s);
    }
    std::sort(offsets.begin(), offsets.end());
    offsets.push_back(sweep);
    const glm::vec2 centre(0.5f);
    for (std::size_t i = 0; i + 1 < offsets.size(); ++i) {
        const glm::vec2 a = squareEdgePoint(start + dir * offsets[i]);
        const glm::vec2 b = squareEdgePoint(start + dir * offsets[i + 1]);
        // Counter-clockwise winding whichever way the fill runs.
        if (clockwise)
            out.insert(out.end(), {centre, b, a});
        else
            out.insert(out.end(), {centre, a, b});
    }
}

} // namespace

std::vector<glm::vec2> fillTriangles(FillMethod method, float amount, int origin, bool clockwise) {
    std::vector<glm::vec2> out;
    // std::clamp would let a NaN through, so it is caught first.
    amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    if (method == FillMethod::None) amount = 1.0f;
    if (amount <= 0.0f) return out;
    switch (method) {
    case FillMethod::None:
        addRect(out, {0, 0}, {1, 1});
        break;
    case FillMethod::Horizontal:
        if (origin == 1)
            addRect(out, {1.0f - amount, 0}, {1, 1});
        else
            addRect(out, {0, 0}, {amount, 1});
        break;
    case FillMethod::Vertical:
        if (origin == 1)
            addRect(out, {0, 1.0f - amount}, {1, 1});
        else
            addRect(out, {0, 0}, {1, amount});
        break;
    case FillMethod::Radial360:
        // A full circle needs two triangles here, where the fan would take five.
        if (amount >= 1.0f)
            addRect(out, {0, 0}, {1, 1});
        else
            addRadial(out, amount, origin, clockwise);
        break;
    }
    return out;
}

} // namespace engine
