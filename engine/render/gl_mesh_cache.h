#pragma once
// GPU copies of meshes keyed by pointer and revision (renderer internal).

#include "engine/render/gl.h"
#include "engine/render/mesh.h"

#include <memory>
#include <unordered_map>

namespace engine {

struct GlMesh {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
    bool hasNormals = false;
    bool skinned = false; ///< has joints and weights
};

class GlMeshCache {
  public:
    GlMeshCache() = default;
    ~GlMeshCache();
    GlMeshCache(const GlMeshCache&) = delete;
    GlMeshCache& operator=(const GlMeshCache&) = delete;

    /// GPU mesh of `mesh`, uploaded if new or changed; nullptr (and one log line) for a malformed mesh.
    const GlMesh* get(const MeshPtr& mesh);
    /// Deletes the GPU copies of meshes that were destroyed.
    void purge();

  private:
    struct Entry {
        std::weak_ptr<Mesh> owner;
        std::uint64_t revision = 0;
        bool valid = false;
        GlMesh gl;
    };
    static void release(GlMesh& m);
    std::unordered_map<const Mesh*, Entry> meshes_;
};

} // namespace engine
