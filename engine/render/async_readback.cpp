#include "engine/render/async_readback.h"

#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "engine/render/gl_quad_batch.h"
#include "engine/render/renderer.h"

#include <glm/gtc/matrix_transform.hpp>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

// A capture at the frame's own size reads the frame straight into a pixel buffer, mapped once its
// fence has passed. A scaled capture first draws the frame, filtered, into the slot's own texture
// (queued behind the frame's drawing) and reads that texture once the drawing is done: a 2:1
// bilinear draw averages each 2 x 2 block, and costs far less than a scaled blit in software.
struct AsyncReadback::Impl {
    enum class Stage { Free, Copying, Reading };
    struct Slot {
        GLuint texture = 0, framebuffer = 0, buffer = 0;
        GLsync fence = nullptr;
        Stage stage = Stage::Free;
        std::uint64_t sequence = 0;
        std::int64_t frame = 0;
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
    std::unique_ptr<GlQuadBatch> scaler; // only for scaled captures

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
        // Built now rather than on the first capture, which would then pay for compiling it.
        if (size != renderer.frameSize()) scaler = std::make_unique<GlQuadBatch>();
    }

    // Draws `source` of the frame over the whole slot texture.
    void drawScaled(Slot& slot, PixelRect source) {
        if (!scaler) scaler = std::make_unique<GlQuadBatch>();
        const glm::vec2 frame(renderer.frameSize());
        const glm::vec2 uv0 = glm::vec2(source.x, source.y) / frame;
        const glm::vec2 uv1 = glm::vec2(source.x + source.width, source.y + source.height) / frame;
        glBindFramebuffer(GL_FRAMEBUFFER, slot.framebuffer);
        glViewport(0, 0, size.x, size.y);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glBindSampler(0, 0);
        scaler->begin(glm::ortho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f));
        scaler->setTexture(renderer.frameTexture());
        const glm::vec4 white(1.0f);
        scaler->addQuad({{0, 0, 0}, uv0, white}, {{1, 0, 0}, {uv1.x, uv0.y}, white}, {{1, 1, 0}, uv1, white},
                        {{0, 1, 0}, {uv0.x, uv1.y}, white});
        scaler->flush();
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

    // Reads `origin` onwards of `framebuffer` (the frame, or the slot's scaled copy) into the slot's buffer.
    void startRead(Slot& slot, GLuint framebuffer, glm::ivec2 origin) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(origin.x, origin.y, size.x, size.y, format == PixelFormat::RGB24 ? GL_RGB : GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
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
                CapturedFrame{size.x, size.y, format, slot.sequence, slot.frame,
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
            if (slot.stage == Stage::Copying && signalled(slot.fence, wait))
                startRead(slot, slot.framebuffer, {0, 0});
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

bool AsyncReadback::capture(std::int64_t tag) {
    const glm::ivec2 frame = impl_->renderer.frameSize();
    return capture({0, 0, frame.x, frame.y}, tag);
}

bool AsyncReadback::capture(PixelRect source, std::int64_t tag) {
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
    if (source.width == r.size.x && source.height == r.size.y) {
        r.startRead(slot, r.renderer.framebuffer(), {source.x, source.y});
    } else {
        r.drawScaled(slot, source);
        r.fence(slot);
        slot.stage = Impl::Stage::Copying;
    }
    slot.sequence = r.sequence++;
    slot.frame = tag;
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
