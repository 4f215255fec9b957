#include "engine/physics/shape_colliders.h"

#include "engine/core/scene_object.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/transform_poses.h"

#include <stdexcept>

namespace engine {

using namespace physics_detail;

void ShapeCollider::sync(PhysicsSpace& space) {
    PhysicsWorld& world = space.world();
    Rigidbody* rigidbody = attachedRigidbody();
    BodyId body = rigidbody ? rigidbody->ensureBody() : BodyId{};
    const Transform& t = transform();

    Applied want;
    want.local = localShape();
    want.scale = t.lossyScale();
    want.center = center_;
    want.pose = body ? poseInBody(rigidbody->transform(), t) : worldPose(t);
    want.body = body;
    want.trigger = isTrigger_;
    want.layer = object().layer();

    // Only the removal of its body takes a collider out behind its back, and a body made again
    // gets a new handle: an unchanged body handle means the collider is still in place.
    bool placed = id_ && body == applied_.body;
    bool sameGeometry = sameShape(want.local, applied_.local) && want.scale == applied_.scale &&
                        want.center == applied_.center;
    if (!placed) {
        // A refused collider waits for its inputs to change instead of logging every step.
        if (refusedInputs_ && !id_ && sameGeometry && want.layer == applied_.layer &&
            samePose(want.pose, applied_.pose) && want.body == applied_.body)
            return;
        ColliderDesc desc;
        desc.shape = scaledShape(want.local, want.scale);
        desc.center = want.center * want.scale;
        desc.pose = want.pose;
        desc.body = body;
        desc.trigger = want.trigger;
        desc.layer = want.layer;
        desc.info = {0, object().name(), object().tag()};
        applied_ = want;
        applied_.info = desc.info;
        adoptCreated(space, [&] { return world.createCollider(desc); });
        return;
    }

    try {
        if (!sameGeometry) {
            applied_.local = want.local;
            applied_.scale = want.scale;
            applied_.center = want.center;
            world.setShape(id_, scaledShape(want.local, want.scale), want.center * want.scale);
        }
        if (want.layer != applied_.layer) {
            applied_.layer = want.layer;
            world.setLayer(id_, want.layer);
        }
    } catch (const std::invalid_argument& e) {
        // The world keeps the collider as it was; say why once.
        refused(e);
    }
    if (want.trigger != applied_.trigger) world.setTrigger(id_, want.trigger);
    if (object().name() != applied_.info.name || object().tag() != applied_.info.tag) {
        applied_.info = {0, object().name(), object().tag()};
        world.setInfo(id_, applied_.info);
    }
    if (!samePose(want.pose, applied_.pose)) world.setColliderPose(id_, want.pose);
    applied_.trigger = want.trigger;
    applied_.pose = want.pose;
}

void MeshCollider::setMesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> triangles) {
    vertices_ = std::move(vertices);
    triangles_.assign(triangles.begin(), triangles.end());
}

Shape MeshCollider::localShape() const {
    if (triangles_.empty()) return Shape::box(size_);
    std::vector<std::uint32_t> indices;
    indices.reserve(triangles_.size());
    for (int i : triangles_)
        // A negative index becomes one far out of range, which the world refuses by name.
        indices.push_back(static_cast<std::uint32_t>(i));
    Shape s = Shape::mesh(vertices_, std::move(indices));
    s.convex = convex_;
    return s;
}

} // namespace engine
