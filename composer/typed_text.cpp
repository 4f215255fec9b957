/*
 * Edits a UTF-8 string from keyboard input and redraws its label when the text or the typing state
 * changes. focus opens the system text input and endTyping closes it; between them each frame
 * first checks for an end, then applies Backspace, then appends new letters. The helpers in the
 * composer namespace work on whole code points, so no character is ever cut in half.
 */
#include "composer/typed_text.h"

#include "localization/replace_ui.h"
#include "platform/engine.h"
#include "platform/rtl_text.h"

namespace composer {
namespace {
bool continuation(unsigned char c) {
    // UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 is one, while 0xC3 and plain ASCII are
    // not.
    return (c & 0xC0) == 0x80;
}
int codePoints(const std::string& text) {
    int n = 0;
    for (unsigned char c : text)
        if (!continuation(c)) ++n;
    return n;
}
} // namespace

void appendTyped(std::string& text, std::string_view typed, int max) {
    int count = codePoints(text);
    for (std::size_t i = 0; i < typed.size();) {
        std::size_t end = i + 1;
        while (end < typed.size() && continuation(static_cast<unsigned char>(typed[end])))
            ++end;
        // The first byte decides for its whole sequence. A stray continuation byte is dropped, and
        // once max is reached the rest is walked through without being added.
        const unsigned char first = static_cast<unsigned char>(typed[i]);
        // Control characters (line breaks, tabs, escapes) are not part of a one-line text.
        if (count < max && first >= 0x20 && first != 0x7F && !continuation(first)) {
            text.append(typed.substr(i, end - i));
            ++count;
        }
        i = end;
    }
}

void removeLast(std::string& text) {
    // A two-byte letter such as C3 A9 loses A9 here and C3 below.
    while (!text.empty() && continuation(static_cast<unsigned char>(text.back())))
        text.pop_back();
    if (!text.empty()) text.pop_back();
}

std::string typedDisplay(const std::string& typed, const std::string& cursor, bool& rightToLeft) {
    engine::RtlConverter& rtl = rtlConverter();
    // Judged without the cursor, which is then joined on before conversion so that it moves to the
    // left end of a right-to-left line.
    rightToLeft = rtl.startsRightToLeft(typed);
    engine::RtlOptions options;
    options.digits = engine::DigitStyle::Keep;
    options.ltrContext = !rightToLeft;
    return rtl.convert(typed + cursor, options);
}

} // namespace composer

void typedText::focus() {
    // A second focus would otherwise save typingColour as the idle colour and the box would never
    // change back.
    if (typing) return;
    typing = true;
    engine::input().startTextInput();
    if (box) {
        idleColour_ = box->color;
        box->color = typingColour;
    }
    show();
}

void typedText::endTyping() {
    if (!typing) return;
    typing = false;
    engine::input().stopTextInput();
    if (box) box->color = idleColour_;
    backspaceHeld_ = 0;
    show();
}

void typedText::show() {
    if (label) {
        bool rightToLeft = false;
        label->text = composer::typedDisplay(typed_, typing ? kCursor : "", rightToLeft);
        label->rightToLeft = rightToLeft;
    }
    showPlaceholder();
}

void typedText::showPlaceholder() {
    if (placeholder) placeholder->setEnabled(!typing && typed_.empty());
}

void typedText::onDisable() {
    // Keeps the system text input from staying open for a hidden box.
    endTyping();
}

void typedText::onFrame() {
    showPlaceholder();
    if (!typing) return;
    const engine::Input& in = engine::input();
    // The back key closes the typing inside the input (textInputActive turns false).
    if (in.keyWentDown(engine::Key::Return) || !in.textInputActive() || tappedElsewhere(in))
        return endTyping();
    const std::string before = typed_;
    erase(in);
    composer::appendTyped(typed_, in.typedText(), maxLength);
    if (typed_ != before) show();
}

bool typedText::tappedElsewhere(const engine::Input& in) {
    if (!in.pointerWentDown()) return false;
    auto* rect = object().rectTransform();
    // Corners 0 and 2 are opposite ones, taken as the lower and upper bounds of the box.
    const glm::vec3 a = rect ? rect->worldCorners()[0] : glm::vec3(0), b = rect ? rect->worldCorners()[2] : a;
    const glm::vec2 p = in.pointerPosition();
    return p.x < a.x || p.y < a.y || p.x > b.x || p.y > b.y;
}

void typedText::erase(const engine::Input& in) {
    if (in.keyWentDown(engine::Key::Backspace)) {
        composer::removeLast(typed_);
        backspaceHeld_ = 0;
        nextRepeat_ = kRepeatDelay;
        return;
    }
    if (!in.keyHeld(engine::Key::Backspace)) return;
    backspaceHeld_ += engine::time().unscaledDeltaTime();
    // Catches up after a slow frame: going from 0.48 to 0.62 seconds held passes 0.50, 0.55 and
    // 0.60 and removes three characters. Unscaled time keeps the pace when game time is slowed.
    for (; backspaceHeld_ >= nextRepeat_ && !typed_.empty(); nextRepeat_ += kRepeatEvery)
        composer::removeLast(typed_);
}
