// Window events into the runtime's input: the y axis turns over (SDL counts from the top), fingers
// come in fractions of the window, and the mouse copies SDL makes of touches are not a second pointer.

#include "engine/core/input.h"
#include "engine/render/sdl_input.h"

#include <gtest/gtest.h>

#include <SDL.h>

namespace engine {
namespace {

// Builds a left-button event at window coordinates, with y counted from the top. The rest of the
// event is zeroed. `which` tells a real mouse from the copies SDL makes of touches, which carry
// `SDL_TOUCH_MOUSEID`.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    return e;
}

// `x` and `y` are fractions of the window from 0 to 1, not pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode k) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = k;
    return e;
}

TEST(SdlInputTest, MousePressIsThePrimaryPointerWithTheOriginBottomLeft) {
    Input input;
    // The two numbers after `input` are the window's height and width, in that order: 64 high and
    // 32 wide. Pixel row 5 from the top becomes 64 - 1 - 5 = 58 from the bottom.
    feedSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 5), input, 64, 32);
    // Events fed in become visible to the queries with the next `beginFrame()`, so each step feeds
    // first and then begins a frame.
    input.beginFrame();
    EXPECT_TRUE(input.pointerWentDown());
    EXPECT_EQ(input.pointerPosition(), glm::vec2(10, 58));
    feedSdlEvent(mouseButton(SDL_MOUSEBUTTONUP, 10, 5), input, 64, 32);
    input.beginFrame();
    EXPECT_TRUE(input.pointerWentUp());
}

TEST(SdlInputTest, FingersAreTouchesAndTheirMouseCopiesAreIgnored) {
    Input input;
    feedSdlEvent(finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), input, 64, 32);
    // The copy falls on the same spot as the finger: 0.5 × 32 = 16 and 0.25 × 64 = 16 from the
    // top, which is 48 from the bottom. Counting it would make two touches.
    feedSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 16, 16, SDL_TOUCH_MOUSEID), input, 64, 32);
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).fingerId, 7);
    EXPECT_EQ(input.touch(0).position, glm::vec2(16, 48));
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);
    feedSdlEvent(finger(SDL_FINGERUP, 7, 0.5f, 0.25f), input, 64, 32);
    input.beginFrame();
    // A lifted finger is still listed for one frame, so that its end can be seen.
    ASSERT_EQ(input.touchCount(), 1);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
}

TEST(SdlInputTest, CtrlWithTheMouseMakesTwoFingersMirroredAboutThePressPoint) {
    Input input;
    // The modifier state is global to SDL, not part of the event, so it has to be set before the
    // press is fed and cleared afterwards.
    SDL_SetModState(KMOD_LCTRL);
    feedSdlEvent(mouseButton(SDL_MOUSEBUTTONDOWN, 20, 30), input, 64, 32);
    SDL_SetModState(KMOD_NONE); // letting go of Ctrl mid-gesture keeps the two fingers
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 26;
    move.motion.y = 26;
    feedSdlEvent(move, input, 64, 32);
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touch(0).position, glm::vec2(26, 37)); // press at (20, 33), origin bottom-left
    // The second finger is the first one mirrored about the press: 2 × 20 - 26 = 14 and 2 × 33 -
    // 37 = 29.
    EXPECT_EQ(input.touch(1).position, glm::vec2(14, 29));
    feedSdlEvent(mouseButton(SDL_MOUSEBUTTONUP, 26, 26), input, 64, 32);
    input.beginFrame();
    ASSERT_EQ(input.touchCount(), 2);
    EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(input.touch(1).phase, TouchPhase::Ended);
    // A frame without new events drops the ended touches.
    input.beginFrame();
    EXPECT_EQ(input.touchCount(), 0);
}

TEST(SdlInputTest, KeysOfTheAppAreMapped) {
    const std::pair<SDL_Keycode, Key> keys[] = {{SDLK_ESCAPE, Key::Escape},
                                                {SDLK_AC_BACK, Key::Escape},
                                                {SDLK_r, Key::R},
                                                {SDLK_s, Key::S},
                                                {SDLK_SPACE, Key::Space}};
    for (auto [sdl, k] : keys) {
        // A fresh `Input` per key keeps the two keys that both map to Escape from affecting each
        // other.
        Input input;
        feedSdlEvent(key(SDL_KEYDOWN, sdl), input, 64, 32);
        input.beginFrame();
        EXPECT_TRUE(input.keyWentDown(k)) << sdl;
        feedSdlEvent(key(SDL_KEYUP, sdl), input, 64, 32);
        input.beginFrame();
        EXPECT_TRUE(input.keyWentUp(k)) << sdl;
    }
}

} // namespace
} // namespace engine
