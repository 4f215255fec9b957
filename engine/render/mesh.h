#pragma once
// Mesh: CPU geometry that the renderer uploads on first use and again after apply().

#include <glm/fwd.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Mesh {
  public:
    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;     ///< one per position, or empty (the mesh is then drawn unlit)
    std::vector<glm::vec2> uvs;         ///< one per position, or empty
    std::vector<std::uint32_t> indices; ///< triangle list
    // Skinning (a skinned mesh renderer's mesh): four joints and weights per position, and for each
    // joint the matrix from the mesh's space into the joint's space in the bind pose.
    std::vector<glm::u16vec4> joints;
    std::vector<glm::vec4> weights;
    std::vector<glm::mat4> bindPoses;

    /// Tells the renderer the geometry changed.
    void apply() { ++revision_; }
    std::uint64_t revision() const { return revision_; }
    std::size_t triangleCount() const { return indices.size() / 3; }
    bool isSkinned() const { return !joints.empty() && joints.size() == weights.size(); }

  private:
    std::uint64_t revision_ = 1;
};

using MeshPtr = std::shared_ptr<Mesh>;

/// A unit quad in the XY plane centred at the origin, facing +Z, uvs 0..1.
MeshPtr makeQuadMesh();
/// A UV sphere of `radius` with `rings` × `segments` quads (2 triangles each, minus the poles' degenerate
/// ones).
MeshPtr makeSphereMesh(float radius, int rings, int segments);

} // namespace engine
