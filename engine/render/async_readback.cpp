#include "engine/render/async_readback.h"

#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

struct AsyncReadback::Impl {
    struct Slot {
        GLuint buffer = 0;
        GLsync fence = nullptr;
        std::uint64_t sequence = 0;
    };
    Renderer& renderer;
    glm::ivec2 size;
    PixelFormat format;
    Handler handler;
    std::vector<Slot> slots;
    std::size_t next = 0;   // slot the next capture writes
    std::size_t oldest = 0; // slot delivered next
    int inFlight = 0;
    std::uint64_t sequence = 0;
    GLuint scaledFramebuffer = 0, scaledTexture = 0;

    Impl(Renderer& r, glm::ivec2 s, PixelFormat f, Handler h, int buffers)
        : renderer(r), size(s), format(f), handler(std::move(h)), slots(std::size_t(std::max(buffers, 1))) {
        renderer.context().makeCurrent();
        const auto bytes = GLsizeiptr(size.x) * size.y * bytesPerPixel(format);
        for (Slot& slot : slots) {
            glGenBuffers(1, &slot.buffer);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
            glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }

    ~Impl() {
        renderer.context().makeCurrent();
        for (Slot& slot : slots) {
            if (slot.fence) glDeleteSync(slot.fence);
            glDeleteBuffers(1, &slot.buffer);
        }
        if (scaledFramebuffer) glDeleteFramebuffers(1, &scaledFramebuffer);
        if (scaledTexture) glDeleteTextures(1, &scaledTexture);
    }

    // A frame buffer of the output size that scaled captures are blitted into first.
    GLuint scaledTarget() {
        if (scaledFramebuffer) return scaledFramebuffer;
        glGenTextures(1, &scaledTexture);
        glBindTexture(GL_TEXTURE_2D, scaledTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &scaledFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, scaledFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, scaledTexture, 0);
        return scaledFramebuffer;
    }

    void deliver(bool wait) {
        Slot& slot = slots[oldest];
        // Advance first: a throwing handler must not leave the ring pointing at a spent slot.
        oldest = (oldest + 1) % slots.size();
        --inFlight;
        if (wait) glClientWaitSync(slot.fence, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64(-1));
        glDeleteSync(slot.fence);
        slot.fence = nullptr;
        glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
        const auto bytes = std::size_t(size.x) * std::size_t(size.y) * std::size_t(bytesPerPixel(format));
        const void* data = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, GLsizeiptr(bytes), GL_MAP_READ_BIT);
        struct Unmap {
            bool mapped;
            ~Unmap() {
                if (mapped) glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
                glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
            }
        } unmap{data != nullptr};
        if (data && handler) {
            handler(
                CapturedFrame{size.x, size.y, format, slot.sequence,
                              std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(data), bytes)});
        }
    }

    bool ready(const Slot& slot) {
        const GLenum state = glClientWaitSync(slot.fence, 0, 0);
        return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
    }
};

AsyncReadback::AsyncReadback(Renderer& renderer, glm::ivec2 outputSize, PixelFormat format, Handler handler,
                             int buffers) {
    if (outputSize.x <= 0 || outputSize.y <= 0)
        throw std::invalid_argument("async read-back: output size " + std::to_string(outputSize.x) + "x" +
                                    std::to_string(outputSize.y) + " is not positive");
    impl_ = std::make_unique<Impl>(renderer, outputSize, format, std::move(handler), buffers);
}

AsyncReadback::~AsyncReadback() = default;

bool AsyncReadback::capture() {
    const glm::ivec2 frame = impl_->renderer.frameSize();
    return capture({0, 0, frame.x, frame.y});
}

bool AsyncReadback::capture(PixelRect source) {
    Impl& r = *impl_;
    const glm::ivec2 frame = r.renderer.frameSize();
    if (source.width <= 0 || source.height <= 0 || source.x < 0 || source.y < 0 ||
        source.x + source.width > frame.x || source.y + source.height > frame.y) {
        Log::write("async read-back: source (" + std::to_string(source.x) + ", " + std::to_string(source.y) +
                   ", " + std::to_string(source.width) + ", " + std::to_string(source.height) +
                   ") is not inside the " + std::to_string(frame.x) + "x" + std::to_string(frame.y) +
                   " frame; frame not captured");
        return false;
    }
    r.renderer.context().makeCurrent();
    if (r.inFlight == int(r.slots.size())) r.deliver(true);

    GLuint readFrom = r.renderer.framebuffer();
    glm::ivec2 origin{source.x, source.y};
    if (source.width != r.size.x || source.height != r.size.y) {
        const GLuint target = r.scaledTarget();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFrom);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
        glBlitFramebuffer(source.x, source.y, source.x + source.width, source.y + source.height, 0, 0,
                          r.size.x, r.size.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        readFrom = target;
        origin = {0, 0};
    }
    Impl::Slot& slot = r.slots[r.next];
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFrom);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(origin.x, origin.y, r.size.x, r.size.y, r.format == PixelFormat::RGB24 ? GL_RGB : GL_RGBA,
                 GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    slot.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    slot.sequence = r.sequence++;
    r.next = (r.next + 1) % r.slots.size();
    ++r.inFlight;
    glBindFramebuffer(GL_FRAMEBUFFER, r.renderer.framebuffer());
    return true;
}

int AsyncReadback::poll() {
    Impl& r = *impl_;
    if (r.inFlight == 0) return 0;
    r.renderer.context().makeCurrent();
    int delivered = 0;
    while (r.inFlight > 0 && r.ready(r.slots[r.oldest])) {
        r.deliver(false);
        ++delivered;
    }
    return delivered;
}

int AsyncReadback::finish() {
    Impl& r = *impl_;
    if (r.inFlight == 0) return 0;
    r.renderer.context().makeCurrent();
    int delivered = 0;
    while (r.inFlight > 0) {
        r.deliver(true);
        ++delivered;
    }
    return delivered;
}

int AsyncReadback::pending() const {
    return impl_->inFlight;
}

glm::ivec2 AsyncReadback::outputSize() const {
    return impl_->size;
}

} // namespace engine
