/*
 * Factories for Shape that set the fields their kind uses and leave the others at their defaults.
 * Sizes are stored as given: neither the sign nor finiteness is looked at here.
 */
#include "engine/physics/physics_types.h"

namespace engine {

Shape Shape::box(glm::vec3 size) {
    Shape s;
    s.kind = ShapeKind::Box;
    s.size = size;
    return s;
}

Shape Shape::sphere(float radius) {
    Shape s;
    s.kind = ShapeKind::Sphere;
    s.radius = radius;
    return s;
}

Shape Shape::capsule(float radius, float height, int axis) {
    Shape s;
    s.kind = ShapeKind::Capsule;
    s.radius = radius;
    s.height = height;
    s.axis = axis;
    return s;
}

Shape Shape::mesh(std::vector<glm::vec3> vertices, std::vector<std::uint32_t> indices) {
    Shape s;
    s.kind = ShapeKind::Mesh;
    s.vertices = std::move(vertices);
    s.indices = std::move(indices);
    return s;
}

} // namespace engine
