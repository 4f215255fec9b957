#pragma once
// typedText: the composer's one-line text box for the words printed on the design. A tap on the box
// (its button calls focus) starts typing: typed text is appended, Backspace removes the last
// character (held, it repeats), Return, the back key or a tap elsewhere ends it. While typing, the
// box shows `typingColour`, a cursor stands where the next letter goes and the keyboard's letters
// are text only (engine::Input::startTextInput).
// `label` shows the text as it reads: right-to-left words (Arabic, Persian, Hebrew) shaped and in
// visual order, as the translated labels are, and the whole line right to left when its first
// letter is. `placeholder` is a second label (a localised hint) shown while nothing is typed; it is
// never part of the text, so a design saved without typing carries no words.

#include "engine/core/input.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <cstdint>
#include <string_view>

class typedText : public engine::Component {
  public:
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Text> placeholder;
    engine::Ref<engine::Image> box;
    std::int32_t maxLength = 32; ///< characters (code points)
    glm::vec4 typingColour{1, 0.97f, 0.85f, 1};
    bool typing = false;

    /// Seconds Backspace is held before it repeats, and between repeats.
    static constexpr float kRepeatDelay = 0.5f;
    static constexpr float kRepeatEvery = 0.05f;
    /// Drawn after the text while typing.
    static constexpr const char* kCursor = "|";

    void focus();
    /// Ends typing (the cursor goes, the text stays).
    void endTyping();
    /// What was typed, in the order it was typed.
    const std::string& typed() const { return typed_; }
    void onFrame() override;
    void onDisable() override;

  private:
    void showPlaceholder();
    void show();
    /// Backspace: one character when it goes down, then repeats while held.
    void erase(const engine::Input& in);
    bool tappedElsewhere(const engine::Input& in);
    glm::vec4 idleColour_{1};
    std::string typed_;
    float backspaceHeld_ = 0;
    float nextRepeat_ = 0;
};

namespace composer {
/// Appends the printable characters of `typed` to `text` while it holds fewer than `max` code points.
void appendTyped(std::string& text, std::string_view typed, int max);
/// Removes the last code point of a UTF-8 text.
void removeLast(std::string& text);
/// How typed text shows (digits as typed): shaped and in visual order, with `cursor` at its logical
/// end; `rightToLeft` tells whether the line reads right to left.
std::string typedDisplay(const std::string& typed, const std::string& cursor, bool& rightToLeft);
} // namespace composer
