/*
 * Brings the flat colliders' state to the physics world. Each sync builds a full description from
 * the component and its transform, compares it with the one applied last and sends what differs.
 * The derived classes supply just the kind and its unscaled measure, while scaling, placing and
 * creating are shared.
 */
#include "engine/physics/flat_colliders.h"

#include "engine/core/scene_object.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/transform_poses.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

using namespace physics_detail;

namespace {

// Position, angle, trigger flag and info are left out because sync can change those on a live
// collider.
bool sameFlatShape(const FlatColliderDesc& a, const FlatColliderDesc& b) {
    return a.kind == b.kind && a.size == b.size && a.radius == b.radius && a.center == b.center &&
           a.layer == b.layer;
}

} // namespace

void FlatCollider::sync(PhysicsSpace& space) {
    PhysicsWorld& world = space.world();
    const Transform& t = transform();
    glm::vec2 scale = glm::vec2(t.lossyScale());
    // The object's x axis seen in the xy plane gives the angle: a quarter turn about z makes it
    // (0, 1), and atan2 yields 90 degrees.
    glm::vec3 right = t.rotation() * glm::vec3(1.0f, 0.0f, 0.0f);

    FlatColliderDesc want = localShape();
    // Scale (-2, 3) turns size (1, 1) into (2, 3) and radius 0.5 into 1.5; the offset keeps the
    // sign, so mirroring moves the centre across.
    want.size *= glm::abs(scale);
    want.radius *= std::max(std::abs(scale.x), std::abs(scale.y));
    want.center = offset_ * scale;
    want.position = glm::vec2(t.position());
    want.angleDegrees = glm::degrees(std::atan2(right.y, right.x));
    want.trigger = isTrigger_;
    want.layer = object().layer();
    want.info = {0, object().name(), object().tag()};

    // Flat shapes cannot be reshaped in place; a changed one is made again.
    bool placed = id_ && world.contains(id_) && sameFlatShape(want, applied_);
    if (!placed) {
        if (refusedInputs_ && !id_ && sameFlatShape(want, applied_) && want.position == applied_.position &&
            want.angleDegrees == applied_.angleDegrees)
            return;
        // Stored before the attempt, so that the test above can recognise refused values on the
        // next sync and not try them again.
        applied_ = want;
        adoptCreated(space, [&] { return world.createFlatCollider(want); });
        return;
    }
    if (want.position != applied_.position || want.angleDegrees != applied_.angleDegrees)
        world.setFlatPose(id_, want.position, want.angleDegrees);
    if (want.trigger != applied_.trigger) world.setTrigger(id_, want.trigger);
    if (!sameInfo(want.info, applied_.info)) world.setInfo(id_, want.info);
    applied_ = want;
}

FlatColliderDesc BoxCollider2D::localShape() const {
    FlatColliderDesc d;
    d.kind = FlatShapeKind::Box;
    d.size = size_;
    return d;
}

FlatColliderDesc CircleCollider2D::localShape() const {
    FlatColliderDesc d;
    d.kind = FlatShapeKind::Circle;
    d.radius = radius_;
    return d;
}

} // namespace engine
