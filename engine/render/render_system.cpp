/*
 * Runs the frame's rendering: collects cameras, renderers, lights, particles and UI into one draw
 * list, hands it to the renderer and feeds capture streams with the result. The order in a frame
 * is beginFrame, which settles owed captures and the screen size, then rendering from the gui
 * step, then endFrame, which presents and polls the readbacks. Streams register themselves with
 * the system by raw pointer, and whichever of the two is destroyed first detaches from the other.
 * The ScreenCapture functions reach the system through the current runtime.
 */
#include "engine/render/render_system.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/particles/particle_system.h"
#include "engine/render/camera_background.h"
#include "engine/render/camera_component.h"
#include "engine/render/light_component.h"
#include "engine/render/renderer_components.h"
#include "engine/render/scene_walk.h"
#include "engine/render/sdl_input.h"
#include "engine/render/ui_conversion.h"
#include "engine/render/window_context.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <stdexcept>

namespace engine {
namespace {

// Keeps both sides at 1 or more, so a surface is not asked for with a zero or negative size.
glm::ivec2 appScreen(Runtime& rt) {
    return {std::max(1, rt.app().screenWidth), std::max(1, rt.app().screenHeight)};
}

// `layer` is a bit mask with one bit set, not a layer number.
void addParticles(const ParticleSystem& ps, std::uint32_t layer, DrawList& list) {
    for (const Particle& p : ps.particles()) {
        BillboardDraw b;
        b.position = p.position;
        b.size = p.size;
        b.color = p.color;
        b.layer = layer;
        list.billboards.push_back(b);
    }
}

// Null when there is no runtime or no render system in it; the log line is written here so that
// callers need only pass the null on.
RenderSystem* currentSystem() {
    Runtime* rt = Runtime::currentOrNull();
    RenderSystem* s = rt ? rt->subsystem<RenderSystem>() : nullptr;
    if (!s) Log::write("ScreenCapture: rendering is not installed, nothing to read");
    return s;
}

} // namespace

RenderSystem::RenderSystem(Runtime& rt, const RenderOptions& options) {
    // Both sides must be positive for the options to count; otherwise the size the app already has
    // is used.
    if (options.size.x > 0 && options.size.y > 0) {
        rt.app().screenWidth = options.size.x;
        rt.app().screenHeight = options.size.y;
    }
    if (options.surface == RenderSurface::Window) {
        auto window = WindowContext::create(options.title, appScreen(rt));
        // A borrowed view of the object context_ owns, kept for the window-only calls. A null
        // window_ is how the other methods recognise a headless surface.
        window_ = window.get();
        context_ = std::move(window);
    } else {
        context_ = createHeadlessContext(appScreen(rt));
    }
    renderer_ = std::make_unique<Renderer>(*context_);
}

// Streams may outlive the system. Each is finished while the renderer still exists, loses its
// readback and has system_ cleared, so its own destructor later returns at once instead of
// touching the list here.
RenderSystem::~RenderSystem() {
    for (CaptureStream* s : streams_) {
        s->finish();
        s->readback_.reset();
        s->system_ = nullptr;
    }
    // The renderer goes while its context is current and still exists, so that its GL objects can
    // be released.
    context_->makeCurrent();
    renderer_.reset();
}

void RenderSystem::beginFrame(Runtime& rt) {
    renderedThisFrame_ = false;
    // Captures owed since the last render are taken first, before the size handling below can
    // change the surface, and carry the number of the frame they show.
    for (CaptureStream* s : streams_)
        if (s->owed_) {
            s->owed_ = false;
            s->readback_->capture(s->owedFrame_);
        }
    // A window's size is the screen size; a headless surface follows the screen size it is given.
    if (window_) {
        const glm::ivec2 s = context_->size();
        rt.app().screenWidth = s.x;
        rt.app().screenHeight = s.y;
    } else if (context_->size() != appScreen(rt)) {
        context_->resize(appScreen(rt));
    }
}

// list_.cameras and listed_ are filled in step, so one index names the same camera in both; the
// capture code depends on it.
void RenderSystem::gather(Runtime& rt) {
    list_.clear();
    listed_.clear();
    // Every background camera of the frame shows the same picture: it is fetched once.
    bool pictureFetched = false, havePicture = false;
    for (Camera* c : Camera::allCameras(rt)) {
        CameraView v = c->view();
        const auto* background = c->getComponent<CameraBackground>();
        CameraBackgroundSource* source = cameraBackgroundSource(rt);
        // A camera without an enabled background, or a runtime without a source, leaves
        // v.background as view() gave it. The texture starts as 1×1 and is handed to the source to
        // fill; it is kept between frames for reuse.
        if (background && background->enabled() && source) {
            if (!background_) background_ = std::make_shared<Texture2D>(1, 1, PixelFormat::RGB24);
            if (!pictureFetched) havePicture = source->latestPicture(*background_);
            pictureFetched = true;
            if (havePicture) v.background = background_;
        }
        list_.cameras.push_back(std::move(v));
        listed_.push_back(c);
    }
    forEachActiveObject(rt, [&](SceneObject& o) {
        for (const auto& c : o.components()) {
            if (!c->enabled() || c->isBeingDestroyed()) continue;
            // A component counts as the first kind that matches. For particles the object's layer
            // is clamped to 0..31 before the shift, as shifting a 32-bit value further is
            // undefined: layer 3 gives mask 8, layer 40 is treated as 31.
            if (auto* r = dynamic_cast<RendererComponent*>(c.get()))
                r->draw(list_);
            else if (auto* l = dynamic_cast<Light*>(c.get()))
                list_.lights.push_back(l->toDraw());
            else if (auto* p = dynamic_cast<ParticleSystem*>(c.get()))
                addParticles(*p, 1u << std::clamp(o.layer(), 0, 31), list_);
        }
    });
    if (UiSystem* ui = rt.subsystem<UiSystem>()) {
        appendUi(ui->drawList(), list_);
        appendGui(ui->guiDrawList(), list_);
    }
}

void RenderSystem::renderNow(Runtime& rt) {
    context_->makeCurrent();
    // The app may have changed the screen size since beginFrame, so a headless surface is checked
    // again before drawing.
    if (!window_ && context_->size() != appScreen(rt)) context_->resize(appScreen(rt));
    gather(rt);
    const std::int64_t frame = rt.clock().frameCount();
    // Needs the lists gather has just filled; the capture counts are set up before drawing starts.
    renderer_->render(list_, cameraCaptures(frame));
    ++rendered_;
    renderedThisFrame_ = true;
    for (CaptureStream* s : streams_) {
        // Streams bound to cameras were served during the render. The rest take the finished
        // picture, now or at the next beginFrame; rendering again before then replaces the owed
        // frame number, so one capture is made and not two.
        if (!s->cameras_.empty()) continue;
        if (s->atNextFrame_) {
            s->owed_ = true;
            s->owedFrame_ = frame;
        } else {
            s->readback_->capture(frame);
        }
    }
}

// Counts for each stream how many enabled cameras it films, then returns a callback that counts
// down as cameras are drawn. With cameras A, B and C and a stream filming A and B, the count
// starts at 2 and the capture comes after B, before C is drawn over it.
Renderer::CameraDrawn RenderSystem::cameraCaptures(std::int64_t frame) {
    bool any = false;
    for (CaptureStream* s : streams_) {
        s->camerasLeft_ = 0;
        if (s->cameras_.empty()) continue;
        for (std::size_t i = 0; i < list_.cameras.size(); ++i)
            if (list_.cameras[i].enabled && s->films(listed_[i])) ++s->camerasLeft_;
        any = any || s->camerasLeft_ > 0;
    }
    // An empty function tells the renderer that no camera needs a callback.
    if (!any) return {};
    // The count is tested first and lowered only for a filmed camera, so a stream is captured once
    // per render, when it reaches 0.
    return [this, frame](std::size_t index) {
        for (CaptureStream* s : streams_)
            if (s->camerasLeft_ > 0 && s->films(listed_[index]) && --s->camerasLeft_ == 0)
                s->readback_->capture(frame);
    };
}

bool RenderSystem::gui(Runtime& rt) {
    renderNow(rt);
    return false;
}

void RenderSystem::endFrame(Runtime&) {
    // Without a render in this frame there is no new picture to present, and the readbacks are not
    // polled either.
    if (!renderedThisFrame_) return;
    renderer_->present();
    for (CaptureStream* s : streams_)
        s->readback_->poll();
}

bool RenderSystem::pumpEvents(Runtime& rt) {
    // A headless run has no events and reports true, the same way as a window that goes on.
    if (!window_) return true;
    const int height = context_->size().y, width = context_->size().x;
    return window_->pollEvents([&](const SDL_Event& e) { feedSdlEvent(e, rt.input(), height, width); });
}

CaptureStream::CaptureStream(RenderSystem& system, glm::ivec2 outputSize, PixelFormat format,
                             AsyncReadback::Handler handler, bool atNextFrame)
    : system_(&system),
      readback_(std::make_unique<AsyncReadback>(system.renderer(), outputSize, format, std::move(handler))),
      atNextFrame_(atNextFrame) {
    // The system now holds this address, so the stream must stay where it is until its destructor
    // takes it off the list.
    system.streams_.push_back(this);
}

CaptureStream::CaptureStream(RenderSystem& system, glm::ivec2 outputSize, PixelFormat format,
                             AsyncReadback::Handler handler, const std::vector<Camera*>& cameras)
    : CaptureStream(system, outputSize, format, std::move(handler)) {
    for (Camera* c : cameras)
        if (c) cameras_.emplace_back(c);
    // The delegated constructor has completed by now, so throwing still runs the destructor, which
    // removes the stream from the system's list. Null entries were dropped above, so a list of
    // nulls counts as empty.
    if (cameras_.empty()) throw std::invalid_argument("capture stream: no camera to film");
}

bool CaptureStream::films(const Camera* camera) const {
    return std::any_of(cameras_.begin(), cameras_.end(), [camera](const Ref<Camera>& c) { return c == camera; });
}

CaptureStream::~CaptureStream() {
    // A cleared system_ means the system went first and has already finished this stream.
    if (!system_) return;
    finish();
    auto& list = system_->streams_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// An owed capture is taken now, as no later beginFrame may come for it, so the last picture is not
// lost. Returns 0 once the readback is gone.
int CaptureStream::finish() {
    if (!readback_) return 0;
    if (owed_) {
        owed_ = false;
        readback_->capture(owedFrame_);
    }
    return readback_->finish();
}

TexturePtr ScreenCapture::readPixels(PixelRect rect) {
    RenderSystem* s = currentSystem();
    return s ? s->renderer().readPixels(rect) : nullptr;
}

bool ScreenCapture::readPixels(PixelRect rect, Texture2D& target, glm::ivec2 destination) {
    RenderSystem* s = currentSystem();
    return s && s->renderer().readPixels(rect, target, destination);
}

std::unique_ptr<CaptureStream> ScreenCapture::startStream(glm::ivec2 outputSize, PixelFormat format,
                                                          AsyncReadback::Handler handler, bool atNextFrame) {
    RenderSystem* s = currentSystem();
    return s ? std::make_unique<CaptureStream>(*s, outputSize, format, std::move(handler), atNextFrame)
             : nullptr;
}

std::unique_ptr<CaptureStream> ScreenCapture::startCameraStream(glm::ivec2 outputSize, PixelFormat format,
                                                                AsyncReadback::Handler handler,
                                                                const std::vector<Camera*>& cameras) {
    RenderSystem* s = currentSystem();
    return s ? std::make_unique<CaptureStream>(*s, outputSize, format, std::move(handler), cameras) : nullptr;
}

// A second call returns the system already there and ignores its options, so the first caller
// decides on surface and size.
RenderSystem& installRender(Runtime& rt, const RenderOptions& options) {
    if (RenderSystem* existing = rt.subsystem<RenderSystem>()) return *existing;
    installRenderComponents(rt);
    auto system = std::make_unique<RenderSystem>(rt, options);
    return static_cast<RenderSystem&>(rt.addSubsystem(std::move(system)));
}

} // namespace engine
