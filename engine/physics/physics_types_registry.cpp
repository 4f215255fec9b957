/*
 * Binds the component classes to the names and keys that scene files use. Each type lists the
 * fields it declares itself, and a base link brings in the shared ones, so a sphere is read with
 * isTrigger, center and radius. The strings are part of the file format: renaming one cuts off
 * files already written with it.
 */
#include "engine/core/type_registry.h"
#include "engine/physics/flat_colliders.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_colliders.h"
#include "engine/physics/wheel_collider.h"

namespace engine {

void registerPhysicsTypes(TypeRegistry& r) {
    // The abstract bases are registered for their shared fields and so that files and scripts can
    // ask whether a component is a collider; they cannot be created from a file.
    r.type<Collider>("Collider").field("isTrigger", &Collider::isTrigger_);
    r.type<ShapeCollider>("ShapeCollider").base<Collider>().field("center", &ShapeCollider::center_);
    r.type<FlatCollider>("FlatCollider").base<Collider>().field("offset", &FlatCollider::offset_);

    r.type<BoxCollider>("BoxCollider").base<ShapeCollider>().field("size", &BoxCollider::size_);
    r.type<SphereCollider>("SphereCollider").base<ShapeCollider>().field("radius", &SphereCollider::radius_);
    r.type<CapsuleCollider>("CapsuleCollider")
        .base<ShapeCollider>()
        .field("radius", &CapsuleCollider::radius_)
        .field("height", &CapsuleCollider::height_)
        .field("direction", &CapsuleCollider::direction_);
    // Hangs straight off Collider, so unlike the box, sphere and capsule it takes no center.
    r.type<MeshCollider>("MeshCollider")
        .base<Collider>()
        .field("vertices", &MeshCollider::vertices_)
        .field("triangles", &MeshCollider::triangles_)
        .field("convex", &MeshCollider::convex_)
        .field("size", &MeshCollider::size_);
    r.type<BoxCollider2D>("BoxCollider2D").base<FlatCollider>().field("size", &BoxCollider2D::size_);
    r.type<CircleCollider2D>("CircleCollider2D")
        .base<FlatCollider>()
        .field("radius", &CircleCollider2D::radius_);
    // Lists a center of its own, as its base is Collider and not ShapeCollider. The roll influence
    // and suspension force limit of WheelDesc have no key here, so a file cannot set them.
    r.type<WheelCollider>("WheelCollider")
        .base<Collider>()
        .field("center", &WheelCollider::center_)
        .field("radius", &WheelCollider::radius_)
        .field("suspensionDistance", &WheelCollider::suspensionDistance_)
        .field("suspensionStiffness", &WheelCollider::suspensionStiffness_)
        .field("dampingCompression", &WheelCollider::dampingCompression_)
        .field("dampingRelaxation", &WheelCollider::dampingRelaxation_)
        .field("frictionSlip", &WheelCollider::frictionSlip_);
    // No base is given, so a Rigidbody does not count as a collider when its type is asked.
    r.type<Rigidbody>("Rigidbody")
        .field("mass", &Rigidbody::mass_)
        .field("drag", &Rigidbody::drag_)
        .field("angularDrag", &Rigidbody::angularDrag_)
        .field("useGravity", &Rigidbody::useGravity_)
        .field("isKinematic", &Rigidbody::isKinematic_)
        .field("constraints", &Rigidbody::constraints_);
}

} // namespace engine
