/*
 * Opens an OpenGL 3.3 core context on Mesa's surfaceless EGL platform and hands it out as a
 * GpuContext. createHeadlessContext checks the size, then the constructor opens and initialises
 * the display, picks a config, binds the OpenGL API, creates the context and makes it current;
 * each step needs the one before. No EGL surface is created, so the size is just a number the
 * object remembers, and drawing needs a frame buffer object of the renderer's own.
 */
#include "engine/core/log.h"
#include "engine/render/driver_startup.h"
#include "engine/render/gl.h"
#include "engine/render/gpu_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

// The code is padded to at least four hex digits, so EGL_NOT_INITIALIZED reads 0x3001. A 32-bit
// value has at most eight, which fits the buffer.
std::string eglError(const char* what) {
    return std::string("headless GPU context: ") + what + " failed (EGL error 0x" + [] {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(eglGetError()));
        return std::string(buf);
    }() + ")";
}

// Mesa's surfaceless platform needs neither X nor a GPU; a plain eglGetDisplay would try X first.
EGLDisplay openSurfacelessDisplay() {
    // An extension entry point, so it is looked up at run time rather than linked.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        throw std::runtime_error("headless GPU context: eglGetPlatformDisplayEXT missing");
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY) throw std::runtime_error(eglError("eglGetPlatformDisplayEXT"));
    return display;
}

class HeadlessContext final : public GpuContext {
  public:
    explicit HeadlessContext(glm::ivec2 size) : size_(size) {
        // A named local, so it lives until the constructor ends and spans every EGL call below.
        const DriverStartup startup;
        display_ = openSurfacelessDisplay();
        if (!eglInitialize(display_, nullptr, nullptr)) throw std::runtime_error(eglError("eglInitialize"));
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                        EGL_PBUFFER_BIT,
                                        EGL_RENDERABLE_TYPE,
                                        EGL_OPENGL_BIT,
                                        EGL_RED_SIZE,
                                        8,
                                        EGL_GREEN_SIZE,
                                        8,
                                        EGL_BLUE_SIZE,
                                        8,
                                        EGL_NONE};
        EGLConfig config = nullptr;
        EGLint count = 0;
        // Finding no match is not an EGL failure: the call succeeds with a count of 0, so both are
        // tested.
        if (!eglChooseConfig(display_, configAttribs, &config, 1, &count) || count == 0) {
            eglTerminate(display_);
            throw std::runtime_error(eglError("eglChooseConfig"));
        }
        // The bound API is per-thread state and starts as OpenGL ES. It has to be set before
        // eglCreateContext, which creates a context for whichever API is bound.
        if (!eglBindAPI(EGL_OPENGL_API)) throw std::runtime_error(eglError("eglBindAPI"));
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                         3,
                                         EGL_CONTEXT_MINOR_VERSION,
                                         3,
                                         EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                         EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                         EGL_NONE};
        context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
        if (context_ == EGL_NO_CONTEXT) {
            eglTerminate(display_);
            throw std::runtime_error(eglError("eglCreateContext"));
        }
        makeCurrent();
    }

    ~HeadlessContext() override {
        // Released first because EGL puts off destroying a context for as long as it is current on
        // a thread.
        eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display_, context_);
        eglTerminate(display_);
    }

    void makeCurrent() override {
        // Draw and read surfaces are both absent, which EGL accepts only with surfaceless context
        // support.
        if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
            throw std::runtime_error(eglError("eglMakeCurrent"));
    }
    glm::ivec2 size() const override { return size_; }
    // There is no storage to reallocate; only what size() reports changes.
    void resize(glm::ivec2 size) override { size_ = size; }
    // Nothing is shown, but the flush still sends queued commands to the driver, without waiting
    // for them to finish.
    void present(unsigned) override { glFlush(); }
    std::string description() const override {
        // Needs the context current on the calling thread; without one glGetString has no string
        // to return.
        return std::string("headless, ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    }

  private:
    glm::ivec2 size_;
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
};

} // namespace

std::unique_ptr<GpuContext> createHeadlessContext(glm::ivec2 size) {
    if (size.x <= 0 || size.y <= 0)
        throw std::invalid_argument("headless GPU context: size " + std::to_string(size.x) + "x" +
                                    std::to_string(size.y) + " is not positive");
    auto context = std::make_unique<HeadlessContext>(size);
    Log::write("GPU context: " + context->description() + ", " + std::to_string(size.x) + "x" +
               std::to_string(size.y));
    return context;
}

} // namespace engine
