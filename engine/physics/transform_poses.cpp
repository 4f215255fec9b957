/*
 * Derives the poses and stretched shapes that colliders hand to the physics world, with exact
 * comparisons that show whether they changed.
 */
#include "engine/physics/transform_poses.h"

#include <algorithm>
#include <cmath>

namespace engine::physics_detail {

Pose worldPose(const Transform& t) {
    return {t.position(), t.rotation()};
}

Pose poseInBody(const Transform& body, const Transform& t) {
    if (&body == &t) return {};
    glm::mat4 m(1.0f);
    // Stops below the body, keeping its own position and turn out of m; without that ancestor the
    // walk runs to the root.
    for (const Transform* p = &t; p && p != &body; p = p->parent())
        m = p->localMatrix() * m;
    glm::vec3 scale = body.lossyScale();
    Pose pose;
    // The body's scale is not in m, so it is applied here: offset (1, 0, 0) under scale 2 gives
    // (2, 0, 0).
    pose.position = scale * glm::vec3(m[3]);
    // Scale along the way is taken out of the turn; skew (scale under a turn) is not kept.
    glm::mat3 turn(m);
    for (int i = 0; i < 3; ++i) {
        float length = glm::length(turn[i]);
        if (length > 0.0f) turn[i] /= length;
    }
    pose.rotation = glm::normalize(glm::quat_cast(turn));
    return pose;
}

Shape scaledShape(const Shape& local, glm::vec3 scale) {
    glm::vec3 a = glm::abs(scale);
    Shape s = local;
    switch (local.kind) {
    case ShapeKind::Box:
        s.size = local.size * a;
        break;
    case ShapeKind::Sphere:
        s.radius = local.radius * std::max({a.x, a.y, a.z});
        break;
    case ShapeKind::Capsule: {
        int axis = std::clamp(local.axis, 0, 2);
        s.height = local.height * a[axis];
        // The larger cross-axis stretch wins: axis 1 under scale (3, 2, 1) doubles the height and
        // triples the radius.
        s.radius = local.radius * std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
        break;
    }
    case ShapeKind::Mesh:
        // Uses the signed scale, unlike the sizes above, so a negative axis mirrors the vertices.
        for (auto& v : s.vertices)
            v *= scale;
        break;
    }
    return s;
}

bool sameShape(const Shape& a, const Shape& b) {
    return a.kind == b.kind && a.size == b.size && a.radius == b.radius && a.height == b.height &&
           a.axis == b.axis && a.convex == b.convex && a.vertices == b.vertices && a.indices == b.indices;
}

bool samePose(const Pose& a, const Pose& b) {
    return a.position == b.position && a.rotation == b.rotation;
}

bool sameInfo(const ColliderInfo& a, const ColliderInfo& b) {
    return a.user == b.user && a.name == b.name && a.tag == b.tag;
}

} // namespace engine::physics_detail
