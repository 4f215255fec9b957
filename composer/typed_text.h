#pragma once
// typedText: the composer's one-line text box for the words printed on the design. A tap on the box
// (its button calls focus) starts typing: typed text is appended to `label`, Backspace removes the
// last character, Return, the back key or a tap elsewhere ends it. While typing, the box shows
// `typingColour` and the keyboard's letters are text only (engine::Input::startTextInput).
// `placeholder` is a second label (a localised hint) shown while nothing is typed; it is never part
// of the text, so a design saved without typing carries no words.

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

    void focus();
    void onFrame() override;
    void onDisable() override;

  private:
    void stop();
    void showPlaceholder();
    glm::vec4 idleColour_{1};
};

namespace composer {
/// Appends the printable characters of `typed` to `text` while it holds fewer than `max` code points.
void appendTyped(std::string& text, std::string_view typed, int max);
/// Removes the last code point of a UTF-8 text.
void removeLast(std::string& text);
} // namespace composer
