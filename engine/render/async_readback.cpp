#include "engine/render/async_readback.h"

#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/renderer.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// Each capture goes through two GPU steps so that neither waits for the other: the frame is first
// copied (and scaled) into the slot's own texture, which queues behind the frame's drawing; once
// that copy is done, the texture is read into the slot's pixel buffer, which is then mapped.
struct AsyncReadback::Impl {
    enum class Stage { Free, Copying, Reading };
    struct Slot {
        GLuint texture = 0, framebuffer = 0, buffer = 0;
        GLsync fence = nullptr;
        Stage stage = Stage::Free;
        std::uint64_t sequence = 0;
    };
    Renderer& renderer;
    glm::ivec2 size;
    PixelFormat format;
    Handler handler;
    std::vector<Slot> slots;
    std::size_t next = 0;   // slot the next capture uses
    std::size_t oldest = 0; // slot delivered next
    int inFlight = 0;
    std::uint64_t sequence = 0;

    Impl(Renderer& r, glm::ivec2 s, PixelFormat f, Handler h, int buffers)
        : renderer(r), size(s), format(f), handler(std::move(h)), slots(std::size_t(std::max(buffers, 1))) {
        renderer.context().makeCurrent();
        const auto bytes = GLsizeiptr(size.x) * size.y * bytesPerPixel(format);
        for (Slot& slot : slots) {
            glGenTextures(1, &slot.texture);
            glBindTexture(GL_TEXTURE_2D, slot.texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glGenFramebuffers(1, &slot.framebuffer);
            glBindFramebuffer(GL_FRAMEBUFFER, slot.framebuffer);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot.texture, 0);
            glGenBuffers(1, &slot.buffer);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
            glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, renderer.framebuffer());
    }

    ~Impl() {
        renderer.context().makeCurrent();
        for (Slot& slot : slots) {
            if (slot.fence) glDeleteSync(slot.fence);
            glDeleteBuffers(1, &slot.buffer);
            glDeleteFramebuffers(1, &slot.framebuffer);
            glDeleteTextures(1, &slot.texture);
        }
    }

    static bool signalled(GLsync fence, bool wait) {
        const GLenum state = glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, wait ? GLuint64(-1) : 0);
        return state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED;
    }

    void fence(Slot& slot) {
        if (slot.fence) glDeleteSync(slot.fence);
        slot.fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
    }

    void startRead(Slot& slot) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, slot.framebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, size.x, size.y, format == PixelFormat::RGB24 ? GL_RGB : GL_RGBA, GL_UNSIGNED_BYTE,
                     nullptr);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, renderer.framebuffer());
        fence(slot);
        slot.stage = Stage::Reading;
    }

    void deliver(Slot& slot) {
        // Free the slot first: a throwing handler must not leave the ring pointing at a spent slot.
        slot.stage = Stage::Free;
        glDeleteSync(slot.fence);
        slot.fence = nullptr;
        oldest = (oldest + 1) % slots.size();
        --inFlight;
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

    // Moves every slot on as far as its fences allow, delivering in capture order. Blocking, it
    // finishes only the oldest capture.
    int advance(bool wait) {
        int delivered = 0;
        bool inOrder = true; // every earlier capture has been delivered
        std::size_t index = oldest;
        for (int i = 0, n = inFlight; i < n; ++i, index = (index + 1) % slots.size()) {
            Slot& slot = slots[index];
            if (slot.stage == Stage::Copying && signalled(slot.fence, wait)) startRead(slot);
            if (inOrder && slot.stage == Stage::Reading && signalled(slot.fence, wait)) {
                deliver(slot);
                ++delivered;
            } else {
                inOrder = false;
            }
            if (wait) break;
        }
        return delivered;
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
    // Earlier captures move on before this frame's copy is queued behind them.
    r.advance(false);
    // No free slot: finish the oldest capture now rather than lose a frame.
    while (r.slots[r.next].stage != Impl::Stage::Free)
        r.advance(true);

    Impl::Slot& slot = r.slots[r.next];
    const bool scaled = source.width != r.size.x || source.height != r.size.y;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, r.renderer.framebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, slot.framebuffer);
    glBlitFramebuffer(source.x, source.y, source.x + source.width, source.y + source.height, 0, 0, r.size.x,
                      r.size.y, GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, r.renderer.framebuffer());
    r.fence(slot);
    slot.stage = Impl::Stage::Copying;
    slot.sequence = r.sequence++;
    r.next = (r.next + 1) % r.slots.size();
    ++r.inFlight;
    return true;
}

int AsyncReadback::poll() {
    Impl& r = *impl_;
    if (r.inFlight == 0) return 0;
    r.renderer.context().makeCurrent();
    return r.advance(false);
}

int AsyncReadback::finish() {
    Impl& r = *impl_;
    if (r.inFlight == 0) return 0;
    r.renderer.context().makeCurrent();
    int delivered = 0;
    while (r.inFlight > 0)
        delivered += r.advance(true);
    return delivered;
}

int AsyncReadback::pending() const {
    return impl_->inFlight;
}

glm::ivec2 AsyncReadback::outputSize() const {
    return impl_->size;
}

} // namespace engine
