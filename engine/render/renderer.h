#pragma once
// Renderer: draws a DrawList into its own frame buffer on a GpuContext, shows it on the surface
// and reads finished frames back. One renderer per context; call everything on the thread the
// context is current on (the main thread).

#include "engine/image/texture.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/font.h"
#include "engine/render/gpu_context.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace engine {

struct RenderStats {
    int cameras = 0; ///< cameras drawn
    int drawCalls = 0;
    long triangles = 0;
    /// Of the frame's render: milliseconds in the GL calls that submit the meshes (joint upload,
    /// state, uniforms, draws), the driver's share. A driver that shades vertices on the calling
    /// thread (a software one) spends its time here; the rest of render() is the renderer's own.
    double meshSubmitMs = 0;
};

class Renderer {
  public:
    /// Sets up programs and the frame buffer; throws std::runtime_error if the context lacks OpenGL 3.3.
    explicit Renderer(GpuContext& context);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Called after each camera of a frame is drawn, before the next one and the interface, with its
    /// index in DrawList::cameras: what the frame buffer holds then is that camera's picture over
    /// the cameras before it (a recorder can copy it there). The frame's drawing state is set again
    /// after the call.
    using CameraDrawn = std::function<void(std::size_t cameraIndex)>;

    /// Draws one complete frame at the context's current size.
    void render(const DrawList& list, const CameraDrawn& afterCamera = {});
    /// Shows the last frame on the surface (a window swap; headless: nothing to show).
    void present();
    /// Size of the frame buffer in pixels.
    glm::ivec2 frameSize() const;

    /// Reads a rectangle of the finished frame (origin bottom-left) into a new RGB24 texture, blocking.
    /// Parts of the rectangle outside the frame stay black.
    TexturePtr readPixels(PixelRect rect);
    /// Reads a rectangle of the frame into `target` at `destination` (RGB24 or RGBA32, rows bottom-up).
    /// Parts falling outside the frame or the target are skipped; returns false (and logs) if nothing
    /// overlapped. Call target.apply() before drawing the texture.
    bool readPixels(PixelRect rect, Texture2D& target, glm::ivec2 destination = {0, 0});

    /// The font of a style; loaded from `setFontPath` or the DejaVu default on first use. nullptr (logged
    /// once) if the file cannot be opened, and text of that style is not drawn.
    Font* font(FontStyle style);
    /// Replaces the font file of a style (takes effect at the next use).
    void setFontPath(FontStyle style, const std::string& path);

    const RenderStats& stats() const { return stats_; }
    /// Texture and atlas uploads so far (unchanged textures are not uploaded again).
    std::uint64_t textureUploads() const;
    GpuContext& context() { return context_; }
    /// GL name of the frame buffer the frame is drawn into (for read-back helpers).
    unsigned framebuffer() const;
    /// GL name of the texture the frame is drawn into (for read-back helpers that scale it).
    unsigned frameTexture() const;

  private:
    struct Impl;
    GpuContext& context_;
    std::unique_ptr<Impl> impl_;
    RenderStats stats_;
};

} // namespace engine
