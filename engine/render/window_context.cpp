/*
 * Owns an SDL window with an OpenGL context and connects it to the frame loop. Frames are rendered
 * into a separate framebuffer, which present copies to the window before swapping; pollEvents
 * drains the event queue and remembers a request to close. WindowContext::create checks the size,
 * builds the object and logs the result, and the destructor undoes the construction.
 */
#include "engine/render/window_context.h"

#include "engine/core/log.h"
#include "engine/render/driver_startup.h"
#include "engine/render/gl.h"

#include <SDL2/SDL.h>

#include <stdexcept>

namespace engine {
namespace {

std::runtime_error sdlError(const std::string& what) {
    return std::runtime_error("window GPU context: " + what + " failed: " + SDL_GetError());
}

class SdlWindowContext final : public WindowContext {
  public:
    SdlWindowContext(const std::string& title, glm::ivec2 size) {
        // A named local, so it lives until the constructor ends and spans SDL's start-up and the
        // creation of window and context.
        const DriverStartup startup;
        // With no display SDL would give up on x11; its offscreen driver still gives a GL context.
        if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER"))
            SDL_setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw sdlError("SDL_Init(video)");
        // SDL reads these attributes when it creates the window and context, so they must be set
        // before that. The window needs no depth buffer because present copies colour into it and
        // nothing else.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        window_ =
            SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x, size.y,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        // A throwing constructor does not run the destructor, so each failure path releases what
        // was already made.
        if (!window_) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw sdlError("SDL_CreateWindow");
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            SDL_DestroyWindow(window_);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            throw sdlError("SDL_GL_CreateContext");
        }
        // Vsync would tie the frame to the display; the frame loop paces itself.
        SDL_GL_SetSwapInterval(0);
    }

    ~SdlWindowContext() override {
        // Reverse order of creation: the context goes before its window, and the video subsystem
        // last.
        SDL_GL_DeleteContext(context_);
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void makeCurrent() override {
        if (SDL_GL_MakeCurrent(window_, context_) != 0) throw sdlError("SDL_GL_MakeCurrent");
    }

    // Drawable pixels, which on a high-density display can exceed the window's own units: a window
    // of 800 by 600 at a factor of 2 reports 1600 by 1200.
    glm::ivec2 size() const override {
        glm::ivec2 s;
        SDL_GL_GetDrawableSize(window_, &s.x, &s.y);
        return s;
    }

    void resize(glm::ivec2 size) override { SDL_SetWindowSize(window_, size.x, size.y); }

    void present(unsigned framebuffer) override {
        // Copies one to one, so the framebuffer is expected to have the drawable's size. GL
        // applies the scissor test to blits, so it has to be off here; the screen pass leaves it
        // disabled.
        const glm::ivec2 s = size();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, s.x, s.y, 0, 0, s.x, s.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Binds the frame's buffer for both reading and drawing again, so that later drawing does
        // not go to the window.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        SDL_GL_SwapWindow(window_);
    }

    std::string description() const override {
        // glGetString needs a current context; creating the context has made it current.
        return "window (" + videoDriver() + "), " + reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    }

    // The close flag is not reset, so once closing was requested later calls keep returning false.
    // Closing events reach the handler as well, and an empty handler still lets the queue drain.
    bool pollEvents(const std::function<void(const SDL_Event&)>& handler) override {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE))
                open_ = false;
            if (handler) handler(event);
        }
        return open_;
    }

    std::string videoDriver() const override {
        const char* name = SDL_GetCurrentVideoDriver();
        // SDL gives null when no video driver is initialised, and a std::string must not be built
        // from null.
        return name ? name : "none";
    }

    SDL_Window* window() const override { return window_; }

  private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool open_ = true;
};

} // namespace

std::unique_ptr<WindowContext> WindowContext::create(const std::string& title, glm::ivec2 size) {
    // Checked before SDL is touched, so a bad size has nothing to undo.
    if (size.x <= 0 || size.y <= 0)
        throw std::invalid_argument("window GPU context: size " + std::to_string(size.x) + "x" +
                                    std::to_string(size.y) + " is not positive");
    auto context = std::make_unique<SdlWindowContext>(title, size);
    Log::write("GPU context: " + context->description() + ", " + std::to_string(size.x) + "x" +
               std::to_string(size.y));
    return context;
}

} // namespace engine
