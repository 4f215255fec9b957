#pragma once
// Collects textured, coloured triangles and draws them in as few calls as the texture changes
// allow (renderer internal).

#include "engine/render/gl.h"
#include "engine/render/gl_program.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace engine {

struct QuadVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
};

class GlQuadBatch {
  public:
    GlQuadBatch();
    ~GlQuadBatch();
    GlQuadBatch(const GlQuadBatch&) = delete;
    GlQuadBatch& operator=(const GlQuadBatch&) = delete;

    /// Starts a run of drawing with this transform (flushes what was pending).
    void begin(const glm::mat4& viewProjection);
    /// Selects the texture of the following triangles; `coverage` marks a single-channel glyph atlas.
    void setTexture(GLuint texture, bool coverage = false);
    void addTriangle(const QuadVertex& a, const QuadVertex& b, const QuadVertex& c);
    /// Corners counter-clockwise from bottom-left.
    void addQuad(const QuadVertex& a, const QuadVertex& b, const QuadVertex& c, const QuadVertex& d);
    /// Draws what is pending.
    void flush();

    int drawCalls() const { return drawCalls_; }
    long triangles() const { return triangles_; }
    void resetCounters() {
        drawCalls_ = 0;
        triangles_ = 0;
    }

  private:
    GlProgram program_;
    GLuint vao_ = 0, buffer_ = 0;
    std::vector<QuadVertex> vertices_;
    glm::mat4 viewProjection_{1.0f};
    GLuint texture_ = 0;
    bool coverage_ = false;
    int drawCalls_ = 0;
    long triangles_ = 0;
};

} // namespace engine
