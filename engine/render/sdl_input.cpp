/*
 * Translates SDL events into calls on the runtime's Input, converting positions to pixels with a
 * bottom-left origin. Mouse, finger, text and key events each take their own branch of one switch.
 * The state kept between calls is the two-finger aid: a press with Ctrl sets it, and until release
 * or loss of focus it redirects mouse motion into a pair of touches.
 */
#include "engine/render/sdl_input.h"

#include "engine/core/input.h"

#include <SDL.h>

#include <glm/vec2.hpp>

#include <optional>

namespace engine {
namespace {

// Keys outside this table give nullopt, and the callers then drop the event.
std::optional<Key> keyOf(SDL_Keycode k) {
    switch (k) {
    case SDLK_ESCAPE:
        return Key::Escape;
    case SDLK_AC_BACK:
        return Key::Escape; // the back key of a phone
    case SDLK_r:
        return Key::R;
    case SDLK_s:
        return Key::S;
    case SDLK_SPACE:
        return Key::Space;
    case SDLK_RETURN:
        return Key::Return;
    case SDLK_LEFT:
        return Key::Left;
    case SDLK_RIGHT:
        return Key::Right;
    case SDLK_UP:
        return Key::Up;
    case SDLK_DOWN:
        return Key::Down;
    case SDLK_BACKSPACE:
        return Key::Backspace;
    default:
        return std::nullopt;
    }
}

/// The desktop aid for two-finger gestures: Ctrl with the left button makes two touches, one under
/// the mouse and one mirrored about the press point, so moving the mouse pinches and circling it twists.
struct MirroredFingers {
    // Large ids keep the two made-up touches away from small finger ids.
    static constexpr int kMouseFinger = 1 << 29;
    static constexpr int kMirrorFinger = kMouseFinger + 1;
    bool down = false;
    glm::vec2 pressPoint{0};
};
// One state for the whole process, so a press and its later motion and release find the same
// record across calls.
MirroredFingers& mirrored() {
    static MirroredFingers m; // SDL events come on the main thread only
    return m;
}

} // namespace

void feedSdlEvent(const SDL_Event& e, Input& input, int screenHeight, int screenWidth) {
    // Mouse rows are whole pixels, hence the minus one: in a window 720 high, row 0 becomes 719
    // and row 719 becomes 0. Finger positions are fractions of the window and need no such step,
    // but they do need screenWidth; with its default of 0 each finger lands at x 0.
    auto mouse = [&](int x, int y) { return glm::vec2(float(x), float(screenHeight - 1 - y)); };
    auto finger = [&](float x, float y) {
        return glm::vec2(x * float(screenWidth), (1.0f - y) * float(screenHeight));
    };
    MirroredFingers& aid = mirrored();
    switch (e.type) {
    case SDL_MOUSEMOTION:
        // Touch screens also report their fingers as a mouse; the finger events carry them.
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        // The mirrored point is the press point reflected: pressed at (100, 100) and moved to
        // (130, 110), the second touch goes to (70, 90).
        if (aid.down) {
            const glm::vec2 m = mouse(e.motion.x, e.motion.y);
            input.touchMove(MirroredFingers::kMouseFinger, m);
            input.touchMove(MirroredFingers::kMirrorFinger, 2.0f * aid.pressPoint - m);
        } else {
            input.pointerMove(mouse(e.motion.x, e.motion.y));
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        if (SDL_GetModState() & KMOD_CTRL) {
            aid.down = true;
            aid.pressPoint = mouse(e.button.x, e.button.y);
            input.touchBegin(MirroredFingers::kMouseFinger, aid.pressPoint);
            input.touchBegin(MirroredFingers::kMirrorFinger, aid.pressPoint);
        } else {
            input.pointerPress(mouse(e.button.x, e.button.y));
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.button != SDL_BUTTON_LEFT || e.button.which == SDL_TOUCH_MOUSEID) break;
        // Decided by the stored flag, not by Ctrl, so letting go of Ctrl before the button still
        // ends both touches.
        if (aid.down) {
            aid.down = false;
            input.touchEnd(MirroredFingers::kMouseFinger);
            input.touchEnd(MirroredFingers::kMirrorFinger);
        } else {
            input.pointerRelease();
        }
        break;
    case SDL_FINGERDOWN:
        input.touchBegin(int(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERMOTION:
        input.touchMove(int(e.tfinger.fingerId), finger(e.tfinger.x, e.tfinger.y));
        break;
    case SDL_FINGERUP:
        input.touchEnd(int(e.tfinger.fingerId));
        break;
    case SDL_TEXTINPUT:
        input.typeText(e.text.text);
        break;
    case SDL_KEYDOWN:
        // Auto-repeat is dropped so that a held key counts as one press.
        if (!e.key.repeat)
            if (auto k = keyOf(e.key.keysym.sym)) input.keyPress(*k);
        break;
    case SDL_KEYUP:
        if (auto k = keyOf(e.key.keysym.sym)) input.keyRelease(*k);
        break;
    case SDL_WINDOWEVENT:
        // Releases that happen while another window has the focus may not arrive here, so held
        // input and the aid are reset together.
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            input.clear();
            aid.down = false;
        }
        break;
    default:
        break;
    }
}

} // namespace engine
