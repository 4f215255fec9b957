/*
 * Turns meshes into vertex arrays and buffers on the GPU and keeps them for later draws. get()
 * finds the entry by address, confirms through the weak owner that it is still the same mesh, and
 * uploads again when the revision has moved. Malformed meshes are rejected before GL sees them,
 * and that verdict is kept for the revision. Calls that create or delete GL objects, the
 * destructor included, need the context current.
 */
#include "engine/render/gl_mesh_cache.h"

#include "engine/core/log.h"
#include "engine/render/gltf_loader.h"

#include <vector>

namespace engine {
namespace {

// Interleaved layout of the vertex buffer; the attribute pointers in get() take their offsets and
// stride from it, so a changed field needs its pointer call changed too.
struct Vertex {
    float position[3];
    float normal[3];
    float uv[2];
    std::uint16_t joints[4];
    float weights[4];
};

// Names what is wrong with a mesh, or returns empty when it can be drawn.
std::string problemOf(const Mesh& mesh) {
    const std::size_t n = mesh.positions.size();
    if (!mesh.normals.empty() && mesh.normals.size() != n) return "normal count differs from position count";
    if (!mesh.uvs.empty() && mesh.uvs.size() != n) return "uv count differs from position count";
    if (mesh.indices.size() % 3 != 0) return "index count is not a multiple of 3";
    if (!mesh.joints.empty() && (mesh.joints.size() != n || mesh.weights.size() != n))
        return "joint or weight count differs from position count";
    // All four joint slots are checked, whatever their weights. With 4 bind poses the joints 0 to
    // 3 pass and 4 is refused.
    for (const glm::u16vec4& j : mesh.joints)
        for (int c = 0; c < 4; ++c)
            if (j[c] >= mesh.bindPoses.size() || j[c] >= kMaxSkinJoints)
                return "a joint index is past its bind poses";
    // Valid indices run from 0 to n - 1, so index 4 of a 4-vertex mesh is refused. A mesh with no
    // vertices and no indices passes.
    for (std::uint32_t i : mesh.indices)
        if (i >= n) return "index " + std::to_string(i) + " is past the " + std::to_string(n) + " vertices";
    return {};
}

} // namespace

GlMeshCache::~GlMeshCache() {
    for (auto& [key, e] : meshes_)
        release(e.gl);
}

void GlMeshCache::release(GlMesh& m) {
    if (m.vao) glDeleteVertexArrays(1, &m.vao);
    if (m.vertexBuffer) glDeleteBuffers(1, &m.vertexBuffer);
    if (m.indexBuffer) glDeleteBuffers(1, &m.indexBuffer);
    // Zeroed names make a second release harmless and let get() create new ones.
    m = {};
}

const GlMesh* GlMeshCache::get(const MeshPtr& mesh) {
    auto it = meshes_.find(mesh.get());
    // A new mesh can be allocated at the address of a destroyed one. Its owner then does not
    // match, and the old GPU copy is dropped rather than drawn in its place.
    if (it != meshes_.end() && it->second.owner.lock() != mesh) {
        release(it->second.gl);
        meshes_.erase(it);
        it = meshes_.end();
    }
    if (it == meshes_.end()) it = meshes_.emplace(mesh.get(), Entry{mesh, 0, false, {}}).first;
    Entry& e = it->second;
    // An unchanged malformed mesh returns here as well, without being checked or logged again.
    if (e.revision == mesh->revision()) return e.valid ? &e.gl : nullptr;

    // Recorded before the check, so that a rejected revision is remembered too.
    e.revision = mesh->revision();
    if (const std::string problem = problemOf(*mesh); !problem.empty()) {
        Log::write("mesh " + (mesh->name.empty() ? std::string("(unnamed)") : mesh->name) +
                   " is not drawn: " + problem);
        e.valid = false;
        return nullptr;
    }
    std::vector<Vertex> vertices(mesh->positions.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const glm::vec3 p = mesh->positions[i];
        // Missing attributes get neutral values: a normal along +z, uv 0, and full weight on joint
        // 0.
        const glm::vec3 n = mesh->normals.empty() ? glm::vec3(0, 0, 1) : mesh->normals[i];
        const glm::vec2 t = mesh->uvs.empty() ? glm::vec2(0) : mesh->uvs[i];
        const glm::u16vec4 j = mesh->isSkinned() ? mesh->joints[i] : glm::u16vec4(0);
        const glm::vec4 w = mesh->isSkinned() ? mesh->weights[i] : glm::vec4(1, 0, 0, 0);
        vertices[i] = {
            {p.x, p.y, p.z}, {n.x, n.y, n.z}, {t.x, t.y}, {j.x, j.y, j.z, j.w}, {w.x, w.y, w.z, w.w}};
    }
    GlMesh& m = e.gl;
    // A changed mesh keeps its GL names and has just its buffer contents replaced.
    if (!m.vao) {
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vertexBuffer);
        glGenBuffers(1, &m.indexBuffer);
    }
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding is stored in the vertex array, so it must be made while m.vao is
    // bound and left in place until that is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh->indices.size() * sizeof(std::uint32_t)),
                 mesh->indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribIPointer(3, 4, GL_UNSIGNED_SHORT, sizeof(Vertex),
                           reinterpret_cast<void*>(offsetof(Vertex, joints)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<void*>(offsetof(Vertex, weights)));
    glBindVertexArray(0);
    m.indexCount = GLsizei(mesh->indices.size());
    m.hasNormals = !mesh->normals.empty();
    m.skinned = mesh->isSkinned();
    e.valid = true;
    return &m;
}

void GlMeshCache::purge() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.owner.expired()) {
            release(it->second.gl);
            // erase() returns the next valid iterator, so the loop advances in the else branch
            // alone.
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
