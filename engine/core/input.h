#pragma once
// Input of the frame: touches, the primary pointer, keys.
// Players and the scenario runner feed events at any time; beginFrame() turns what arrived since
// the last frame into this frame's state, which stays the same for the whole frame.
// Screen coordinates are pixels with the origin at the bottom-left corner.

#include <glm/vec2.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0};
    glm::vec2 deltaPosition{0}; ///< movement since the last frame
    TouchPhase phase = TouchPhase::Began;
};

enum class Key { Escape, R, S, Space, Return, Left, Right, Up, Down, Backspace, Count };

/// "Escape", "R", "S", "Space", "Return", "Left", "Right", "Up", "Down", "Backspace" (case-insensitive).
std::optional<Key> keyFromName(std::string_view name);

class Input {
  public:
    // --- what components read ---
    int touchCount() const { return static_cast<int>(touches_.size()); }
    /// Touches of this frame, in the order their fingers went down. i must be < touchCount().
    const Touch& touch(int i) const { return touches_.at(static_cast<std::size_t>(i)); }
    const std::vector<Touch>& touches() const { return touches_; }

    /// The primary pointer: the left mouse button, or the first touch on a touch screen.
    bool pointerWentDown() const { return pointerDown_; }
    bool pointerHeld() const { return pointerHeld_; }
    bool pointerWentUp() const { return pointerUp_; }
    glm::vec2 pointerPosition() const { return pointerPos_; }

    bool keyWentDown(Key k) const { return keys_[idx(k)].down; }
    bool keyHeld(Key k) const { return keys_[idx(k)].held; }
    bool keyWentUp(Key k) const { return keys_[idx(k)].up; }
    /// Text typed since the last frame (UTF-8, as the keyboard composed it); empty most frames.
    const std::string& typedText() const { return typed_; }
    /// True while a text box takes the typing (see startTextInput).
    bool textInputActive() const { return textInput_; }

    // --- what a text box calls ---
    /// From the next frame on, keys that type a character (R, S, Space) reach the app only as text,
    /// and Escape ends the typing instead of reaching the app, as a phone's back key first closes its
    /// keyboard.
    void startTextInput() { textInput_ = true; }
    void stopTextInput() { textInput_ = false; }

    // --- what players feed (any time between frames) ---
    void touchBegin(int fingerId, glm::vec2 pos);
    void touchMove(int fingerId, glm::vec2 pos);
    void touchEnd(int fingerId);
    void touchCancel(int fingerId);
    /// Mouse: moves, presses and releases the primary pointer.
    void pointerMove(glm::vec2 pos);
    void pointerPress(glm::vec2 pos);
    void pointerRelease();
    void keyPress(Key k);
    void keyRelease(Key k);
    /// Text the keyboard produced (UTF-8); it shows in typedText() of the next frame.
    void typeText(std::string_view utf8);
    /// Drops every touch, press and key (a player losing focus, a test starting over).
    void clear();

    /// Builds this frame's state from the events fed since the last call. Called by the runtime.
    void beginFrame();

  private:
    void updateTouches(); // the fingers as this frame's touches
    void updateKeys();
    void updatePointer(); // the primary pointer, from the mouse or the first touch

    static std::size_t idx(Key k) { return static_cast<std::size_t>(k); }
    struct Finger {
        int id;
        glm::vec2 pos;
        glm::vec2 lastPos;
        bool began = false; // went down since the last frame
        bool ended = false; // lifted since the last frame
        bool cancelled = false;
        bool reported = false; // already delivered in a frame
    };
    struct KeyState {
        bool down = false, held = false, up = false;
        bool pendingDown = false, pendingUp = false;
    };
    Finger* finger(int id);

    std::vector<Finger> fingers_;
    std::vector<Touch> touches_;
    KeyState keys_[static_cast<std::size_t>(Key::Count)];

    bool mouseHeld_ = false, mousePendingDown_ = false, mousePendingUp_ = false;
    glm::vec2 mousePos_{0};
    bool mouseUsed_ = false;

    bool pointerDown_ = false, pointerHeld_ = false, pointerUp_ = false;
    glm::vec2 pointerPos_{0};
    std::string typed_, pendingTyped_;
    bool textInput_ = false;
};

} // namespace engine
