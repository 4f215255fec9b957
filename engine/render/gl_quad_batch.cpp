/*
 * Gathers triangles in CPU memory and draws them together on flush(). The pending vertices share
 * one transform, texture and coverage mode, so begin() and setTexture() flush before changing
 * these. The owner has to call flush() after the last triangles, as the destructor does not draw
 * them.
 */
#include "engine/render/gl_quad_batch.h"

#include "engine/render/gl_shaders.h"

#include <glm/gtc/type_ptr.hpp>

#include <cstddef>

namespace engine {

GlQuadBatch::GlQuadBatch() : program_("quad", shaders::kQuadVertex, shaders::kQuadFragment) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    // The vertex array records buffer_ and the attribute layout, so flush() need not set the
    // pointers again.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, color)));
    glBindVertexArray(0);
    program_.use();
    // Sampler uniforms hold a texture unit, here 0, the unit flush() binds to.
    glUniform1i(program_.uniform("uTexture"), 0);
}

GlQuadBatch::~GlQuadBatch() {
    glDeleteBuffers(1, &buffer_);
    glDeleteVertexArrays(1, &vao_);
}

void GlQuadBatch::begin(const glm::mat4& viewProjection) {
    // Pending triangles were added under the old matrix and must be drawn with it.
    flush();
    viewProjection_ = viewProjection;
}

void GlQuadBatch::setTexture(GLuint texture, bool coverage) {
    // Asking for the current state again keeps the batch together.
    if (texture == texture_ && coverage == coverage_) return;
    flush();
    texture_ = texture;
    coverage_ = coverage;
}

void GlQuadBatch::addTriangle(const QuadVertex& a, const QuadVertex& b, const QuadVertex& c) {
    vertices_.insert(vertices_.end(), {a, b, c});
}

void GlQuadBatch::addQuad(const QuadVertex& a, const QuadVertex& b, const QuadVertex& c,
                          const QuadVertex& d) {
    // Splits the quad along a-c; both triangles keep the winding of the corners.
    vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
}

void GlQuadBatch::flush() {
    if (vertices_.empty()) return;
    // Program, texture and vertex array are bound on each flush, so other GL code may change them
    // in between.
    program_.use();
    glUniformMatrix4fv(program_.uniform("uViewProjection"), 1, GL_FALSE, glm::value_ptr(viewProjection_));
    glUniform1i(program_.uniform("uCoverage"), coverage_ ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // Orphaning the buffer lets the driver keep drawing from the old storage.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(QuadVertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
    glBindVertexArray(0);
    ++drawCalls_;
    // Two quads are 12 vertices and count as 4 triangles in one draw call.
    triangles_ += long(vertices_.size() / 3);
    // clear() keeps the vector's capacity for the next batch.
    vertices_.clear();
}

} // namespace engine
