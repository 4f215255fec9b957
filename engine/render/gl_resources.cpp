/*
 * Creates the GL objects and stock textures that the render passes share, and computes the uv
 * window for covering a view. The constructor calls GL from its initialisers on, so a context must
 * be current before it runs, and again for the destructor.
 */
#include "engine/render/gl_resources.h"

#include "engine/render/gl_shaders.h"
#include "engine/render/gltf_loader.h"
#include "engine/render/mesh_shaders.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {
namespace {

TexturePtr solidTexture(glm::u8vec4 c) {
    auto t = std::make_shared<Texture2D>(1, 1, PixelFormat::RGBA32);
    std::copy_n(&c.x, 4, t->pixels().data());
    return t;
}

// The default particle: a white dot whose alpha falls off towards the edge.
TexturePtr softDotTexture() {
    constexpr int n = 32;
    auto t = std::make_shared<Texture2D>(n, n, PixelFormat::RGBA32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distance from the centre, scaled so that the middle of an edge is at 1; the corners
            // lie beyond it and clamp to alpha 0.
            const float d = glm::length(glm::vec2(x + 0.5f, y + 0.5f) / float(n) * 2.0f - 1.0f);
            const float a = std::clamp(1.0f - d, 0.0f, 1.0f);
            std::uint8_t* p = t->at(x, y);
            p[0] = p[1] = p[2] = 255;
            // Smoothstep softens both ends of the fall-off: distance 0.75 gives a = 0.25, then
            // 0.15625, stored as 40.
            p[3] = std::uint8_t(std::lround(a * a * (3.0f - 2.0f * a) * 255.0f));
        }
    return t;
}

std::string meshVertex(bool skinned) {
    // GLSL wants #version ahead of everything else, so the defines go between it and the shared
    // body.
    return std::string("#version 330 core\n") +
           (skinned ? "#define SKINNED\n#define MAX_JOINTS " + std::to_string(kMaxSkinJoints) + "\n" : "") +
           shaders::kMeshVertexBody;
}

// A bound sampler overrides the texture's own filter and wrap settings, so one texture can repeat
// in one draw and clamp in another.
GLuint makeSampler(GLint wrap) {
    GLuint s = 0;
    glGenSamplers(1, &s);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_S, wrap);
    glSamplerParameteri(s, GL_TEXTURE_WRAP_T, wrap);
    glSamplerParameteri(s, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(s, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    return s;
}

} // namespace

GlResources::GlResources()
    : meshProgram("mesh", meshVertex(false).c_str(), shaders::kMeshFragment),
      skinnedProgram("skinned mesh", meshVertex(true).c_str(), shaders::kMeshFragment),
      repeatSampler(makeSampler(GL_REPEAT)), clampSampler(makeSampler(GL_CLAMP_TO_EDGE)),
      white(solidTexture({255, 255, 255, 255})), softDot(softDotTexture()) {
    for (GlProgram* p : {&meshProgram, &skinnedProgram}) {
        // glUniform1i writes to the program in use, hence use() first.
        p->use();
        glUniform1i(p->uniform("uTexture"), 0);
    }
    skinnedProgram.bindUniformBlock("Joints", 0);
    glGenBuffers(1, &jointBuffer);
    // Offsets given to glBindBufferRange for uniform buffers must be multiples of this value.
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &uniformAlignment);
}

GlResources::~GlResources() {
    glDeleteBuffers(1, &jointBuffer);
    glDeleteSamplers(1, &repeatSampler);
    glDeleteSamplers(1, &clampSampler);
}

// Returns offset x, offset y, width and height. A texture of aspect 2 in a view of aspect 1 gives
// {0.25, 0, 0.5, 1}: full height, with a quarter cut from each side.
glm::vec4 coverUv(float textureAspect, float viewAspect) {
    if (textureAspect > viewAspect) {
        const float w = viewAspect / textureAspect;
        return {(1.0f - w) * 0.5f, 0.0f, w, 1.0f};
    }
    // A texture of aspect 1 in a view of aspect 2 gives {0, 0.25, 1, 0.5}.
    const float h = textureAspect / viewAspect;
    return {0.0f, (1.0f - h) * 0.5f, 1.0f, h};
}

} // namespace engine
