#pragma once
// GpuContext: an OpenGL 3.3 core context and the surface its frames end up on. The renderer
// draws into its own frame buffer either way and hands each finished frame to present().

#include <glm/vec2.hpp>

#include <memory>
#include <string>

namespace engine {

class GpuContext {
  public:
    virtual ~GpuContext() = default;

    /// Makes this context current on the calling thread.
    virtual void makeCurrent() = 0;
    /// Surface size in pixels (the size frames are rendered at).
    virtual glm::ivec2 size() const = 0;
    /// Changes the size of a headless surface; a window keeps the size its window system gives it.
    virtual void resize(glm::ivec2 size) = 0;
    /// Shows the frame buffer `framebuffer` (a GL name) on the surface; headless surfaces do nothing.
    virtual void present(unsigned framebuffer) = 0;
    /// "headless" or "window" and the GL renderer string, for the log.
    virtual std::string description() const = 0;
};

/// Creates a surfaceless EGL context on Mesa (no display needed). Throws std::runtime_error on failure.
std::unique_ptr<GpuContext> createHeadlessContext(glm::ivec2 size);

} // namespace engine
