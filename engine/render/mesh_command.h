#pragma once
// What a mesh draw's GL calls need, worked out ahead of them, and where the mesh programs keep
// their uniforms (renderer internal).

#include "engine/render/gl.h"
#include "engine/render/gl_mesh_cache.h"
#include "engine/render/gl_program.h"

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace engine {

/// One mesh draw as its GL calls need it.
struct MeshCommand {
    const GlMesh* mesh = nullptr;
    GLuint texture = 0;
    GLintptr jointOffset = -1; ///< skinned: where its joints start in the joint buffer; -1: plain
    glm::mat4 model{1.0f};     ///< plain only
    glm::mat3 normalMatrix{1.0f};
    glm::vec2 uvScale{1.0f};
    glm::vec2 uvOffset{0.0f};
    glm::vec4 color{1.0f};
    float alphaCutoff = -1.0f; ///< -1: no cut-out
    bool lit = true;
    bool doubleSided = false;
    bool clockwise = false; ///< front faces wind clockwise (a mirroring transform or view)
};

/// A mesh program's uniform locations, looked up once.
struct MeshUniforms {
    explicit MeshUniforms(GlProgram& p)
        : viewProjection(p.uniform("uViewProjection")), model(p.uniform("uModel")),
          normalMatrix(p.uniform("uNormalMatrix")), uvScale(p.uniform("uUvScale")),
          uvOffset(p.uniform("uUvOffset")), color(p.uniform("uColor")), lit(p.uniform("uLit")),
          alphaCutoff(p.uniform("uAlphaCutoff")), lightCount(p.uniform("uLightCount")),
          lightVector(p.uniform("uLightVector")), lightColor(p.uniform("uLightColor")),
          ambient(p.uniform("uAmbient")) {}
    GLint viewProjection, model, normalMatrix, uvScale, uvOffset, color, lit, alphaCutoff;
    GLint lightCount, lightVector, lightColor, ambient;
};

} // namespace engine
