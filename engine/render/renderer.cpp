/*
 * Draws a DrawList into an off-screen frame buffer that follows the context's size, then lets that
 * picture be shown or read back. A frame runs clear, cameras by depth, screen overlay, with an
 * optional callback after each camera. GL objects live in Impl, and the entry points that issue GL
 * commands first make the context current, because GL acts on whichever context that is. Reading
 * and presenting use the frame buffer left by the latest render.
 */
#include "engine/render/renderer.h"

#include "engine/core/log.h"
#include "engine/render/driver_startup.h"
#include "engine/render/gl.h"
#include "engine/render/gl_resources.h"
#include "engine/render/mesh_pass.h"
#include "engine/render/screen_pass.h"
#include "engine/render/world_pass.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <vector>

namespace engine {

struct Renderer::Impl {
    GlResources res;
    GLuint framebuffer = 0, colorTexture = 0, depthBuffer = 0;
    glm::ivec2 size{0};
    // Points into the DrawList passed to render(), so the entries mean nothing after that call.
    // Kept as a member so that its capacity is reused from frame to frame.
    std::vector<const CameraView*> cameras; // this frame's, in drawing order

    ~Impl() { releaseFramebuffer(); }

    void releaseFramebuffer() {
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        if (colorTexture) glDeleteTextures(1, &colorTexture);
        if (depthBuffer) glDeleteRenderbuffers(1, &depthBuffer);
        // Zeroed names make a second release harmless and tell ensureFramebuffer that nothing
        // exists.
        framebuffer = colorTexture = depthBuffer = 0;
    }

    void ensureFramebuffer(glm::ivec2 wanted) {
        // A size of 0x0 becomes 1x1, since a frame buffer attachment needs at least one pixel.
        wanted = glm::max(wanted, glm::ivec2(1));
        if (framebuffer && wanted == size) return;
        releaseFramebuffer();
        size = wanted;
        glGenTextures(1, &colorTexture);
        glBindTexture(GL_TEXTURE_2D, colorTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, size.x, size.y);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTexture, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            throw std::runtime_error("renderer: frame buffer of " + std::to_string(size.x) + "x" +
                                     std::to_string(size.y) + " is incomplete");
    }

    // What every frame's drawing starts from, into the frame buffer.
    void frameState() {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        // Alpha has its own factors so that an opaque frame stays opaque. Drawing alpha 0.5 over
        // alpha 1 stores 0.5 + 1 * 0.5 = 1; using the colour factors would store 0.5 * 0.5 + 1 *
        // 0.5 = 0.75.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthFunc(GL_LEQUAL);
        // glClear obeys the depth mask and the scissor box, so both are reset here, before
        // render() clears the whole frame.
        glDepthMask(GL_TRUE);
        glDisable(GL_SCISSOR_TEST);
        glViewport(0, 0, size.x, size.y);
    }

    // One invisible triangle, finished, so that the driver's first-draw set-up is done.
    void warmUp() {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, 1, 1);
        glEnable(GL_BLEND);
        res.batch.begin(glm::mat4(1.0f));
        res.batch.setTexture(res.textureOf(nullptr));
        // All three corners coincide and have zero alpha, so the draw call reaches the driver
        // without changing a pixel.
        const QuadVertex v{{0, 0, 0}, {0, 0}, {0, 0, 0, 0}};
        res.batch.addTriangle(v, v, v);
        res.batch.flush();
        glFinish();
    }
};

Renderer::Renderer(GpuContext& context) : context_(context) {
    context_.makeCurrent();
    // Contexts older than 3.0 do not know these queries and leave the zeros, so the check below
    // refuses them too. Version 3.2 gives 32 and is refused, 3.3 gives 33 and passes.
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major * 10 + minor < 33)
        throw std::runtime_error("renderer: OpenGL 3.3 needed, the context has " + std::to_string(major) +
                                 "." + std::to_string(minor));
    // The driver sets up its shader compiler on the first draw and keeps that until exit.
    const DriverStartup startup;
    impl_ = std::make_unique<Impl>();
    impl_->ensureFramebuffer(context_.size());
    // An empty frame gives the frame buffer defined contents before anything presents or reads it.
    render(DrawList{});
    impl_->warmUp();
}

Renderer::~Renderer() {
    // The GL deletions in Impl go to the current context, so the context has to outlive the
    // renderer.
    context_.makeCurrent();
    impl_.reset();
}

void Renderer::render(const DrawList& list, const CameraDrawn& afterCamera) {
    context_.makeCurrent();
    Impl& r = *impl_;
    r.ensureFramebuffer(context_.size());
    // These counters cover one frame; they are summed into stats_ at the end.
    r.res.batch.resetCounters();
    r.res.meshDrawCalls = 0;
    r.res.meshTriangles = 0;
    r.res.meshSubmitTime = {};
    r.frameState();
    glClearColor(list.screenClear.r, list.screenClear.g, list.screenClear.b, list.screenClear.a);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    std::vector<const CameraView*>& cameras = r.cameras;
    cameras.clear();
    for (const CameraView& c : list.cameras)
        if (c.enabled) cameras.push_back(&c);
    // By depth (NaN as 0), equal depths in the list's order (the pointers' order); std::sort
    // needs no buffer.
    const auto depth = [](const CameraView* c) { return std::isnan(c->depth) ? 0.0f : c->depth; };
    // A NaN compares unequal even to itself, which would break the ordering std::sort relies on.
    // Depths 1, 0, 1 at indices 0, 1, 2 are drawn in the order 1, 0, 2.
    std::sort(cameras.begin(), cameras.end(), [&depth](const CameraView* a, const CameraView* b) {
        return depth(a) != depth(b) ? depth(a) < depth(b) : a < b;
    });
    // Joints are uploaded once, ahead of the loop, and not again for each camera.
    if (!cameras.empty()) uploadFrameJoints(r.res, list);
    for (const CameraView* c : cameras) {
        drawCameraView(r.res, list, *c, r.size);
        if (!afterCamera) continue;
        // The index is the position in list.cameras, not in the sorted order, and disabled cameras
        // still count. The callback may bind another frame buffer or change state, hence the
        // frameState() after it.
        afterCamera(static_cast<std::size_t>(c - list.cameras.data()));
        r.frameState();
    }
    // Runs after the last camera, and also when there is none, so the overlay lies on top of the
    // scene.
    drawScreenOverlay(r.res, list, r.size);

    r.res.textures.purge();
    r.res.meshes.purge();
    stats_.cameras = int(cameras.size());
    stats_.drawCalls = r.res.batch.drawCalls() + r.res.meshDrawCalls;
    stats_.triangles = r.res.batch.triangles() + r.res.meshTriangles;
    stats_.meshSubmitMs = std::chrono::duration<double, std::milli>(r.res.meshSubmitTime).count();
}

void Renderer::present() {
    context_.makeCurrent();
    context_.present(impl_->framebuffer);
}

glm::ivec2 Renderer::frameSize() const {
    // The size of the last render: after a window resize it differs from the context's size until
    // the next one.
    return impl_->size;
}

unsigned Renderer::frameTexture() const {
    return impl_->colorTexture;
}

unsigned Renderer::framebuffer() const {
    return impl_->framebuffer;
}

std::uint64_t Renderer::textureUploads() const {
    return impl_->res.textures.uploads();
}

Font* Renderer::font(FontStyle style) {
    return impl_->res.fonts.font(style);
}

void Renderer::setFontPath(FontStyle style, const std::string& path) {
    impl_->res.fonts.setPath(style, path);
}

TexturePtr Renderer::readPixels(PixelRect rect) {
    // A negative width or height becomes 0. The read below then finds no overlap, and the caller
    // gets an empty texture, not null.
    auto texture =
        std::make_shared<Texture2D>(std::max(0, rect.width), std::max(0, rect.height), PixelFormat::RGB24);
    readPixels(rect, *texture);
    texture->apply();
    return texture;
}

bool Renderer::readPixels(PixelRect rect, Texture2D& target, glm::ivec2 destination) {
    context_.makeCurrent();
    const glm::ivec2 frame = impl_->size;
    // Clip against the frame, then against the target, moving the destination along with the source.
    int x0 = std::max({rect.x, 0, rect.x - destination.x});
    // Here rect.y - destination.y is the frame row that lands on the target's row 0. Traced for x:
    // rect.x -10, width 50, destination 0, target width 30, frame width 100 gives x0 = 0, x1 = 20
    // and dx = 10, so 20 pixels fill columns 10 to 29.
    int y0 = std::max({rect.y, 0, rect.y - destination.y});
    int x1 = std::min({rect.x + rect.width, frame.x, rect.x - destination.x + target.width()});
    int y1 = std::min({rect.y + rect.height, frame.y, rect.y - destination.y + target.height()});
    if (x1 <= x0 || y1 <= y0) {
        Log::write("screen read-back of (" + std::to_string(rect.x) + ", " + std::to_string(rect.y) + ", " +
                   std::to_string(rect.width) + ", " + std::to_string(rect.height) + ") into a " +
                   std::to_string(target.width()) + "x" + std::to_string(target.height()) +
                   " texture: nothing of it lies inside the " + std::to_string(frame.x) + "x" +
                   std::to_string(frame.y) + " frame");
        return false;
    }
    const int dx = destination.x + (x0 - rect.x), dy = destination.y + (y0 - rect.y);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // With a pack buffer bound, glReadPixels would take the target pointer as an offset into that
    // buffer.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    // The default alignment of 4 would pad rows: three RGB pixels take 9 bytes but would step by
    // 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Rows advance by the target's full width although only the clipped part is written. This is
    // context state, so it returns to 0 after the read.
    glPixelStorei(GL_PACK_ROW_LENGTH, target.width());
    glReadPixels(x0, y0, x1 - x0, y1 - y0, target.format() == PixelFormat::RGB24 ? GL_RGB : GL_RGBA,
                 GL_UNSIGNED_BYTE, target.at(dx, dy));
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    return true;
}

} // namespace engine
