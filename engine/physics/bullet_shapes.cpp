/*
 * Turns a shape description into a collision shape of the physics library. buildShape throws on
 * unusable numbers, takes negative sizes by their magnitude and picks the library class for the
 * kind. Meshes go one of two ways: a convex hull made from the vertices alone, or a triangle mesh
 * that also needs valid indices. checkMesh has to run before either builder, because they read the
 * arrays unchecked. The result owns both the shape and any triangle storage it points into.
 */
#include "engine/physics/bullet_shapes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/finite_checks.h"

namespace engine::physics_detail {
namespace {

// The library's default margin (0.04) is larger than small content: AR models are often a few
// centimetres across. Keeping the margin a fraction of the smallest extent keeps shapes true.
constexpr float kMaxMargin = 0.04f;
constexpr float kMarginFraction = 0.2f;
// Hulls and triangles grow outwards by their margin (boxes do not), so theirs stays thin.
constexpr float kMaxOutwardMargin = 0.005f;
constexpr float kMeshMargin = 0.005f;

[[noreturn]] void fail(const std::string& owner, const std::string& what) {
    throw std::invalid_argument(colliderLabel(owner).text() + ": " + what);
}

float marginFor(glm::vec3 halfExtents) {
    float smallest = std::min({halfExtents.x, halfExtents.y, halfExtents.z});
    return std::min(kMaxMargin, kMarginFraction * smallest);
}

void checkMesh(const Shape& shape, bool needTriangles, const std::string& owner) {
    if (shape.vertices.empty()) fail(owner, "mesh has no vertices");
    for (const auto& v : shape.vertices) {
        if (!finite(v)) fail(owner, "mesh has a non-finite vertex");
    }
    // A hull uses only the vertices, so missing or odd indices are no error for it.
    if (!needTriangles) return;
    if (shape.indices.empty() || shape.indices.size() % 3 != 0) {
        fail(owner,
             "mesh index count " + std::to_string(shape.indices.size()) + " is not a positive multiple of 3");
    }
    for (auto index : shape.indices) {
        // An index equal to the vertex count would already read past the end in buildTriangleMesh.
        if (index >= shape.vertices.size()) {
            fail(owner, "mesh index " + std::to_string(index) + " is out of range (" +
                            std::to_string(shape.vertices.size()) + " vertices)");
        }
    }
}

BuiltShape buildHull(const Shape& shape) {
    auto hull = std::make_unique<btConvexHullShape>();
    glm::vec3 low = shape.vertices.front();
    glm::vec3 high = low;
    for (const auto& v : shape.vertices) {
        // Passing false puts off the bounds update, which would otherwise run for every point;
        // recalcLocalAabb does it once after the loop.
        hull->addPoint(toBt(v), false);
        low = glm::min(low, v);
        high = glm::max(high, v);
    }
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    hull->setMargin(std::min(kMaxOutwardMargin, marginFor((high - low) * 0.5f)));
    BuiltShape built;
    built.shape = std::move(hull);
    return built;
}

BuiltShape buildTriangleMesh(const Shape& shape) {
    BuiltShape built;
    // True selects 32-bit indices, so a mesh may have more than 65,536 vertices; false stores
    // three floats per vertex instead of four.
    built.mesh = std::make_unique<btTriangleMesh>(true, false);
    const auto& v = shape.vertices;
    for (std::size_t i = 0; i + 2 < shape.indices.size(); i += 3) {
        built.mesh->addTriangle(toBt(v[shape.indices[i]]), toBt(v[shape.indices[i + 1]]),
                                toBt(v[shape.indices[i + 2]]), false);
    }
    built.shape = std::make_unique<btBvhTriangleMeshShape>(built.mesh.get(), true);
    built.shape->setMargin(kMeshMargin);
    return built;
}

} // namespace

BuiltShape buildShape(const Shape& shape, bool onBody, const std::string& owner) {
    BuiltShape built;
    switch (shape.kind) {
    case ShapeKind::Box: {
        if (!finite(shape.size)) fail(owner, "box size is not finite");
        glm::vec3 half = glm::abs(shape.size) * 0.5f;
        auto box = std::make_unique<btBoxShape>(toBt(half));
        // btBoxShape keeps its outer size only if the margin is set through this call.
        box->setMargin(marginFor(half));
        built.shape = std::move(box);
        break;
    }
    case ShapeKind::Sphere:
        if (!std::isfinite(shape.radius)) fail(owner, "sphere radius is not finite");
        built.shape = std::make_unique<btSphereShape>(std::abs(shape.radius));
        break;
    case ShapeKind::Capsule: {
        if (!std::isfinite(shape.radius) || !std::isfinite(shape.height))
            fail(owner, "capsule size is not finite");
        float radius = std::abs(shape.radius);
        // The height includes both caps, while the library wants the distance between the cap
        // centres: radius 0.5 and height 2 leave 1. A height below twice the radius clamps to 0,
        // which leaves a sphere.
        float middle = std::max(0.0f, std::abs(shape.height) - 2.0f * radius);
        switch (shape.axis) {
        case 0:
            built.shape = std::make_unique<btCapsuleShapeX>(radius, middle);
            break;
        case 1:
            built.shape = std::make_unique<btCapsuleShape>(radius, middle);
            break;
        case 2:
            built.shape = std::make_unique<btCapsuleShapeZ>(radius, middle);
            break;
        default:
            fail(owner, "capsule axis " + std::to_string(shape.axis) + " is not 0, 1 or 2");
        }
        break;
    }
    case ShapeKind::Mesh: {
        // A collider on a body gets a hull even when the shape did not ask for a convex one, and
        // its indices then go unchecked.
        bool hull = onBody || shape.convex;
        checkMesh(shape, !hull, owner);
        built = hull ? buildHull(shape) : buildTriangleMesh(shape);
        break;
    }
    }
    return built;
}

} // namespace engine::physics_detail
