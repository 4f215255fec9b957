#pragma once
// The render subsystem: each frame it gathers the running scenes' cameras, renderers and particles,
// the UI layers and the immediate-mode GUI into one DrawList, draws it (in the gui hook, after the
// UI system has collected this frame's GUI list, so install it after installUi), and shows the frame
// at the end of the frame, after end-of-frame tasks had their chance to read it back.
//
//   engine::installRender(rt, {engine::RenderSurface::Headless, {540, 960}});
//   ...in an end-of-frame task:  TexturePtr shot = engine::ScreenCapture::readPixels({0, 0, w, h});
//
// Rendering is opt-in: without it nothing is drawn and read-back returns nothing.

#include "engine/core/object.h"
#include "engine/core/subsystem.h"
#include "engine/render/async_readback.h"
#include "engine/render/camera.h"
#include "engine/render/draw_list.h"
#include "engine/render/renderer.h"

#include <glm/vec2.hpp>

#include <memory>
#include <string>
#include <vector>

union SDL_Event;

namespace engine {

class Camera;
class Runtime;
class TypeRegistry;
class WindowContext;
class CaptureStream;

enum class RenderSurface { Headless, Window };

struct RenderOptions {
    RenderSurface surface = RenderSurface::Headless;
    glm::ivec2 size{0}; ///< pixels; 0: the application's screen size
    std::string title = "Vestro";
};

class RenderSystem : public Subsystem {
  public:
    /// Opens the surface; throws std::runtime_error when no GPU context can be made.
    RenderSystem(Runtime& rt, const RenderOptions& options);
    ~RenderSystem() override;

    void beginFrame(Runtime& rt) override;
    bool gui(Runtime& rt) override;
    void endFrame(Runtime& rt) override;

    /// Gathers and draws the frame now (the frame does this itself; the scenario player uses it
    /// between frames).
    void renderNow(Runtime& rt);
    /// Hands window-system events to the runtime's input (mouse → primary pointer, touches → touches,
    /// Escape/R/S/Space keys). Returns false once the window was asked to close. Headless: true.
    bool pumpEvents(Runtime& rt);

    Renderer& renderer() { return *renderer_; }
    GpuContext& context() { return *context_; }
    /// The window, or nullptr when headless.
    WindowContext* window() const { return window_; }
    /// What the last rendered frame drew.
    const DrawList& drawList() const { return list_; }
    /// Frames drawn so far.
    std::uint64_t framesRendered() const { return rendered_; }

  private:
    friend class CaptureStream;
    void gather(Runtime& rt);
    /// What runs after each camera of this frame is drawn: the captures of streams that film cameras.
    Renderer::CameraDrawn cameraCaptures(std::int64_t frame);

    std::unique_ptr<GpuContext> context_;
    WindowContext* window_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    DrawList list_;
    std::uint64_t rendered_ = 0;
    bool renderedThisFrame_ = false;
    TexturePtr background_; ///< the camera background's picture of this frame
    std::vector<const Camera*> listed_; ///< the camera of each of list_.cameras
    std::vector<CaptureStream*> streams_;
};

/// A per-frame capture of finished frames that does not stall the frame (the screen recorder's
/// input). Each rendered frame is copied into a pixel buffer; the handler gets it, usually a frame
/// later, at the end of a frame, tagged with the runtime's frame count it was drawn in. Destroying
/// the stream delivers what is still in flight.
class CaptureStream {
  public:
    /// `atNextFrame`: each frame is captured at the start of the next one instead of right after it
    /// is drawn; by then its drawing is done, so no frame waits for it (as with software GL).
    CaptureStream(RenderSystem& system, glm::ivec2 outputSize, PixelFormat format,
                  AsyncReadback::Handler handler, bool atNextFrame = false);
    /// Films only what `cameras` draw: each frame is copied once the last of them that draws in it
    /// has drawn, before later cameras and the interface go over it. A frame in which none of them
    /// draws is not captured.
    CaptureStream(RenderSystem& system, glm::ivec2 outputSize, PixelFormat format,
                  AsyncReadback::Handler handler, const std::vector<Camera*>& cameras);
    ~CaptureStream();
    CaptureStream(const CaptureStream&) = delete;
    CaptureStream& operator=(const CaptureStream&) = delete;

    /// Waits for and delivers every frame still in flight.
    int finish();
    /// Frames captured and not yet delivered.
    int pending() const { return readback_ ? readback_->pending() : 0; }

  private:
    friend class RenderSystem;
    bool films(const Camera* camera) const;

    RenderSystem* system_;
    std::unique_ptr<AsyncReadback> readback_;
    bool atNextFrame_ = false;
    bool owed_ = false; ///< a frame was drawn and is still to be captured
    std::int64_t owedFrame_ = 0;
    std::vector<Ref<Camera>> cameras_; ///< empty: the whole frame
    int camerasLeft_ = 0;              ///< of this frame's cameras that it films, those still to draw
};

/// Read-back of the screen for end-of-frame tasks, through the current runtime's render subsystem.
struct ScreenCapture {
    /// A rectangle of this frame's pixels (origin bottom-left) in a new RGB24 texture; valid at the end
    /// of the frame. Null (logged) when rendering is not installed.
    static TexturePtr readPixels(PixelRect rect);
    /// The same into `target` at `destination`; false when nothing was read. Call target.apply() after.
    static bool readPixels(PixelRect rect, Texture2D& target, glm::ivec2 destination = {0, 0});
    /// Starts an asynchronous per-frame capture scaled to `outputSize`; null when rendering is not installed.
    static std::unique_ptr<CaptureStream> startStream(glm::ivec2 outputSize, PixelFormat format,
                                                      AsyncReadback::Handler handler,
                                                      bool atNextFrame = false);
    /// The same of what `cameras` draw (see CaptureStream).
    static std::unique_ptr<CaptureStream> startCameraStream(glm::ivec2 outputSize, PixelFormat format,
                                                            AsyncReadback::Handler handler,
                                                            const std::vector<Camera*>& cameras);
};

/// Installs the render subsystem (and the render components' services) on a surface; returns it.
/// Installing twice returns the first one.
RenderSystem& installRender(Runtime& rt, const RenderOptions& options = {});
/// The asset loaders (Mesh, Material) and the MainCamera service; no GPU needed. installRender calls it.
void installRenderComponents(Runtime& rt);
/// Registers Camera, Light, Renderer, MeshRenderer, SkinnedMeshRenderer, SpriteRenderer and TextMesh.
void registerRenderTypes(TypeRegistry& r);

} // namespace engine
