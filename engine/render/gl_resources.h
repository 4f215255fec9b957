#pragma once
// What the renderer's passes share: programs, the quad batch, GPU caches, samplers, stock
// textures and fonts (renderer internal).

#include "engine/image/texture.h"
#include "engine/render/font_library.h"
#include "engine/render/gl.h"
#include "engine/render/gl_mesh_cache.h"
#include "engine/render/gl_program.h"
#include "engine/render/gl_quad_batch.h"
#include "engine/render/gl_texture_cache.h"
#include "engine/render/mesh_command.h"

#include <glm/mat4x4.hpp>

#include <chrono>
#include <utility>
#include <vector>

namespace engine {

struct GlResources {
    GlResources();
    ~GlResources();
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;

    /// GL texture of `texture`, or of plain white when there is none.
    GLuint textureOf(const TexturePtr& texture) { return textures.get(texture ? texture : white); }

    GlProgram meshProgram;
    GlProgram skinnedProgram;
    MeshUniforms meshUniforms{meshProgram};
    MeshUniforms skinnedUniforms{skinnedProgram};
    GLuint jointBuffer = 0;       ///< uniform buffer of the skinned meshes' joint matrices
    GLint uniformAlignment = 256; ///< of a bound range of a uniform buffer, in bytes
    // Kept from frame to frame so that their room is reused.
    std::vector<glm::mat4> jointStaging;
    std::vector<GLintptr> jointOffsets; ///< by DrawList::meshes: its joints' place in jointBuffer, or -1
    std::vector<MeshCommand> meshCommands;
    std::vector<std::pair<float, std::size_t>> seeThrough; ///< distance, mesh index
    std::chrono::steady_clock::duration meshSubmitTime{};  ///< this frame's mesh GL calls
    GlQuadBatch batch;
    GlTextureCache textures;
    GlMeshCache meshes;
    GLuint repeatSampler = 0; ///< meshes: uvs wrap, so offsets can scroll
    GLuint clampSampler = 0;  ///< quads: edges do not bleed
    TexturePtr white;
    TexturePtr softDot; ///< the default particle
    FontLibrary fonts;
    int meshDrawCalls = 0;
    long meshTriangles = 0;
};

inline QuadVertex vertex(glm::vec3 p, glm::vec2 uv, glm::vec4 color) {
    return {p, uv, color};
}

/// UV window of a texture of aspect `textureAspect` that covers a rectangle of aspect `viewAspect`.
glm::vec4 coverUv(float textureAspect, float viewAspect);

} // namespace engine
