#pragma once
// Window-system events into the runtime's input: the left mouse button is the primary pointer,
// finger events are touches (SDL gives them in 0..1 of the window, top-left origin), and Escape, R,
// S, Space, Return, Backspace and the arrows are keys, and typed text arrives as text. Screen pixels have their origin bottom-left.
// Desktop aid: Ctrl held while the left button goes down makes two touches instead of a press, one
// under the mouse and one mirrored about the press point, until the button is released.

union SDL_Event;

namespace engine {

class Input;

/// Feeds one SDL event into `input` for a window of `screenHeight` pixels (other events are ignored).
void feedSdlEvent(const SDL_Event& event, Input& input, int screenHeight, int screenWidth = 0);

} // namespace engine
