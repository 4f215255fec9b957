/*
 * Builds a GLSL program from two sources and answers lookups by name on it. The constructor
 * compiles both stages, links them and throws with the driver's log if a step fails, so a
 * constructed object holds a linked program.
 */
#include "engine/render/gl_program.h"

#include <stdexcept>
#include <vector>

namespace engine {
namespace {

GLuint compile(const std::string& name, GLenum type, const char* source) {
    const GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one zeroed byte keeps log.data() a valid, empty C string when GL reports a log
        // length of 0.
        std::vector<char> log(std::size_t(std::max(length, 1)));
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        // Deleted before the throw, since the caller never receives the name.
        glDeleteShader(shader);
        throw std::runtime_error("shader " + name + (type == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                                 " does not compile: " + log.data());
    }
    return shader;
}

} // namespace

GlProgram::GlProgram(const std::string& name, const char* vertexSource, const char* fragmentSource) {
    const GLuint vs = compile(name, GL_VERTEX_SHADER, vertexSource);
    const GLuint fs = compile(name, GL_FRAGMENT_SHADER, fragmentSource);
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // GL just marks attached shaders for deletion; they go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(std::size_t(std::max(length, 1)));
        glGetProgramInfoLog(id_, length, nullptr, log.data());
        // A throwing constructor does not run the destructor, so the program is deleted here.
        glDeleteProgram(id_);
        throw std::runtime_error("shader " + name + " does not link: " + log.data());
    }
}

GlProgram::~GlProgram() {
    glDeleteProgram(id_);
}

GLint GlProgram::uniform(const char* name) {
    auto it = uniforms_.find(name);
    // A result of -1 is cached as well, so unknown names are not looked up again.
    if (it == uniforms_.end()) it = uniforms_.emplace(name, glGetUniformLocation(id_, name)).first;
    return it->second;
}

void GlProgram::bindUniformBlock(const char* name, GLuint binding) const {
    const GLuint index = glGetUniformBlockIndex(id_, name);
    // An absent block, or one the linker dropped as inactive, gives GL_INVALID_INDEX and is
    // skipped.
    if (index != GL_INVALID_INDEX) glUniformBlockBinding(id_, index, binding);
}

} // namespace engine
