/*
 * Decides whether two flat shapes share area. placeFlat turns a description into a placed shape
 * with half sizes and radians, and flatOverlap picks the test by the kinds of the pair: separating
 * axes for two boxes, nearest point for a box and a circle, centre distance for two circles.
 */
#include "engine/physics/flat_overlap.h"

#include <cmath>

namespace engine::physics_detail {
namespace {

glm::vec2 rotate(glm::vec2 v, float angle) {
    float c = std::cos(angle);
    float s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Half the length of the box's shadow on a unit axis: half sizes (1, 1) at 45 degrees reach about
// 1.41 along x.
float projectedRadius(const FlatShape& box, glm::vec2 axis) {
    glm::vec2 ax = rotate({1.0f, 0.0f}, box.angle);
    glm::vec2 ay = rotate({0.0f, 1.0f}, box.angle);
    return std::abs(glm::dot(ax, axis)) * box.halfSize.x + std::abs(glm::dot(ay, axis)) * box.halfSize.y;
}

bool boxesOverlap(const FlatShape& a, const FlatShape& b) {
    const glm::vec2 axes[] = {rotate({1.0f, 0.0f}, a.angle), rotate({0.0f, 1.0f}, a.angle),
                              rotate({1.0f, 0.0f}, b.angle), rotate({0.0f, 1.0f}, b.angle)};
    glm::vec2 between = b.center - a.center;
    // Opposite sides are parallel, so two directions per box are enough; a single axis with a gap
    // proves the boxes apart.
    for (glm::vec2 axis : axes) {
        if (std::abs(glm::dot(between, axis)) >= projectedRadius(a, axis) + projectedRadius(b, axis))
            return false;
    }
    return true;
}

bool boxCircleOverlap(const FlatShape& box, const FlatShape& circle) {
    // In the box's own frame the box is axis-aligned, so clamping finds its nearest point; a
    // centre inside gives a zero gap.
    glm::vec2 local = rotate(circle.center - box.center, -box.angle);
    glm::vec2 nearest = glm::clamp(local, -box.halfSize, box.halfSize);
    glm::vec2 gap = local - nearest;
    return glm::dot(gap, gap) < circle.radius * circle.radius;
}

} // namespace

FlatShape placeFlat(const FlatColliderDesc& desc) {
    FlatShape shape;
    shape.kind = desc.kind;
    shape.angle = glm::radians(desc.angleDegrees);
    shape.center = desc.position + rotate(desc.center, shape.angle);
    shape.halfSize = glm::abs(desc.size) * 0.5f;
    shape.radius = std::abs(desc.radius);
    return shape;
}

bool flatOverlap(const FlatShape& a, const FlatShape& b) {
    bool aBox = a.kind == FlatShapeKind::Box;
    bool bBox = b.kind == FlatShapeKind::Box;
    if (aBox && bBox) return boxesOverlap(a, b);
    if (aBox) return boxCircleOverlap(a, b);
    if (bBox) return boxCircleOverlap(b, a);
    glm::vec2 between = b.center - a.center;
    float reach = a.radius + b.radius;
    return glm::dot(between, between) < reach * reach;
}

} // namespace engine::physics_detail
