#pragma once
// Internal: overlap tests for flat (2D) colliders: oriented boxes and circles in one plane.
//
// User-interface cards are moved by layout and scrolling, never by forces, so all they need is
// "does this card overlap that zone". A plain separating-axis test does that exactly, in the UI's own
// units, and keeps cards out of the 3D world where ray casts and bodies would meet them.

#include "engine/physics/physics_types.h"

namespace engine::physics_detail {

struct FlatShape {
    FlatShapeKind kind = FlatShapeKind::Box;
    glm::vec2 center{0.0f};
    glm::vec2 halfSize{0.5f};
    float radius = 0.5f;
    float angle = 0.0f; ///< radians, counter-clockwise
};

/// The collider's shape placed at its pose (absolute sizes).
FlatShape placeFlat(const FlatColliderDesc& desc);

/// True when the shapes share area; shapes that only touch along an edge do not overlap.
bool flatOverlap(const FlatShape& a, const FlatShape& b);

} // namespace engine::physics_detail
