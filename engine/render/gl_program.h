#pragma once
// A linked GLSL program and its uniform locations (renderer internal).

#include "engine/render/gl.h"

#include <string>
#include <unordered_map>

namespace engine {

class GlProgram {
  public:
    /// Compiles and links; throws std::runtime_error with the GL info log and `name` on failure.
    GlProgram(const std::string& name, const char* vertexSource, const char* fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void use() const { glUseProgram(id_); }
    /// Uniform location, looked up once; -1 for an unknown name (GL ignores it).
    GLint uniform(const char* name);
    /// Binds the program's uniform block of that name (if it has one) to a binding point.
    void bindUniformBlock(const char* name, GLuint binding) const;

  private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

} // namespace engine
