#pragma once
// AsyncReadback: per-frame capture of finished frames without stalling the frame. Each capture()
// copies the frame (optionally scaled) into one of a ring of pixel buffers; poll() hands over the
// frames whose copy has completed, oldest first, usually one frame later.

#include "engine/image/texture.h"
#include "engine/render/camera.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace engine {

class Renderer;

/// A captured frame; `pixels` (rows bottom-up) is valid only during the handler call.
struct CapturedFrame {
    int width = 0;
    int height = 0;
    PixelFormat format = PixelFormat::RGBA32;
    std::uint64_t sequence = 0; ///< 0 for the first capture, then 1, 2, ...
    std::int64_t frame = 0;     ///< what the capture was tagged with (the render system: the frame it was drawn in)
    std::span<const std::uint8_t> pixels;
};

class AsyncReadback {
  public:
    using Handler = std::function<void(const CapturedFrame&)>;

    /// Captures frames of `renderer` at `outputSize` (the source rectangle is scaled to it) in `format`,
    /// with `buffers` pixel buffers in flight (2 or 3 is enough). `handler` runs on the calling thread.
    AsyncReadback(Renderer& renderer, glm::ivec2 outputSize, PixelFormat format, Handler handler,
                  int buffers = 3);
    ~AsyncReadback();
    AsyncReadback(const AsyncReadback&) = delete;
    AsyncReadback& operator=(const AsyncReadback&) = delete;

    /// Starts copying `source` of the finished frame (call after Renderer::render). If every buffer is still
    /// in flight the oldest is finished first (blocking), so no frame is lost. A source not inside the frame
    /// is logged and not captured (returns false).
    bool capture(PixelRect source, std::int64_t frame = 0);
    /// Captures the whole frame.
    bool capture(std::int64_t frame = 0);
    /// Delivers every frame whose copy has completed; returns how many were delivered.
    int poll();
    /// Waits for and delivers every frame still in flight (at the end of a recording).
    int finish();
    /// Captures started but not yet delivered.
    int pending() const;
    glm::ivec2 outputSize() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
