#pragma once
// WindowContext: a GpuContext on an SDL2 window. Under X (or Xvfb) it is a real window; with no
// display SDL falls back to its offscreen driver and frames still render.

#include "engine/render/gpu_context.h"

#include <functional>
#include <memory>
#include <string>

union SDL_Event;
struct SDL_Window;

namespace engine {

class WindowContext : public GpuContext {
  public:
    /// Opens a window of `size` pixels with a 3.3 core context. Throws std::runtime_error naming SDL's error.
    static std::unique_ptr<WindowContext> create(const std::string& title, glm::ivec2 size);

    /// Hands every pending window-system event to `handler`; returns false once the window was asked to
    /// close.
    virtual bool pollEvents(const std::function<void(const SDL_Event&)>& handler) = 0;
    /// The SDL video driver in use ("x11", "wayland", "offscreen", ...).
    virtual std::string videoDriver() const = 0;
    virtual SDL_Window* window() const = 0;
};

} // namespace engine
