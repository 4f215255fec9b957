/*
 * Builds a quad and a sphere as indexed triangle lists, with one normal and one uv per position.
 * Triangles wind counter-clockwise seen from the side their normals point to.
 */
#include "engine/render/mesh.h"

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

MeshPtr makeQuadMesh() {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Quad";
    mesh->positions = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    mesh->normals.assign(4, {0, 0, 1});
    mesh->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    return mesh;
}

MeshPtr makeSphereMesh(float radius, int rings, int segments) {
    // Fewer rings or segments would enclose no volume, and zero would divide by zero below.
    rings = std::max(rings, 2);
    segments = std::max(segments, 3);
    auto mesh = std::make_shared<Mesh>();
    mesh->name = "Sphere";
    for (int r = 0; r <= rings; ++r) {
        const float v = float(r) / float(rings);
        const float theta = v * glm::pi<float>();
        // The last column repeats the first one's positions with u = 1 instead of 0, so the
        // texture does not run backwards across the seam.
        for (int s = 0; s <= segments; ++s) {
            const float u = float(s) / float(segments);
            const float phi = u * glm::two_pi<float>();
            const glm::vec3 n{std::sin(theta) * std::cos(phi), std::cos(theta),
                              std::sin(theta) * std::sin(phi)};
            mesh->positions.push_back(n * radius);
            mesh->normals.push_back(n);
            mesh->uvs.push_back({u, 1.0f - v});
        }
    }
    const auto row = std::uint32_t(segments + 1);
    for (int r = 0; r < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const std::uint32_t a = std::uint32_t(r) * row + std::uint32_t(s), b = a + row;
            // A pole's vertices coincide, so the triangle with an edge there is left out. With 2
            // rings and 3 segments, 6 triangles remain.
            if (r != 0) mesh->indices.insert(mesh->indices.end(), {a, a + 1, b});
            if (r != rings - 1) mesh->indices.insert(mesh->indices.end(), {a + 1, b + 1, b});
        }
    }
    return mesh;
}

} // namespace engine
