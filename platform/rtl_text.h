#pragma once
// Right-to-left text preparation for a left-to-right text renderer.
//
// The renderer draws code points left to right, one glyph each, with no shaping of its own. This
// converter turns logical-order UTF-8 text into what it must draw: Arabic-script letters in their
// contextual presentation forms (isolated, initial, medial, final, lam-alef ligatures), digits in the
// script the text calls for, and every line in visual order. Arabic, Persian and Hebrew are covered.
//
// Digits (DigitStyle::FollowScript): every decimal digit (ASCII, Arabic-Indic or Extended
// Arabic-Indic) takes the script of the nearest letter before it on its line, or of the nearest letter
// after it when there is none before. After an Arabic-script letter digits become Arabic-Indic
// (U+0660...), or Extended Arabic-Indic (U+06F0...) when the text is Persian, i.e. holds any of
// the letters Persian adds to Arabic (U+067E, U+0686, U+0698, U+06A9, U+06AF, U+06CC). After a
// Latin, Hebrew or other letter, and on a line with no letter at all, digits are ASCII.
//
// Lines are split at "\n" and converted one by one; the line breaks stay where they are. A "\r" before
// a "\n" stays at the end of its line. Invalid UTF-8 bytes come out as U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class DigitStyle {
    Keep,         ///< digits are left as written
    FollowScript, ///< digits are rewritten in the script of the letters around them (see above)
};

struct RtlOptions {
    DigitStyle digits = DigitStyle::FollowScript;
    /// False: each line is a right-to-left paragraph (its neutral ends read right to left).
    /// True: each line is a left-to-right paragraph with right-to-left words inside it.
    bool ltrContext = false;
};

/// Converts text for right-to-left display. Keeps scratch buffers between calls: one instance per
/// thread (the app uses one, on the main thread).
class RtlConverter {
  public:
    /// Returns the text shaped and in visual order; an empty text gives an empty text.
    std::string convert(std::string_view text, const RtlOptions& options = {});
    /// True when the first strong letter of the text is a right-to-left one (how text a user typed
    /// shows which way it reads); false for a text without letters.
    bool startsRightToLeft(std::string_view text);

  private:
    void convertLine(std::u32string_view line, const RtlOptions& options, bool persian, std::u32string& out);

    // Scratch space reused by every line, so converting a page of labels allocates once.
    std::u32string line_;
    std::vector<std::uint32_t> types_;
    std::vector<std::uint32_t> brackets_;
    std::vector<signed char> levels_;
    std::vector<std::uint8_t> joining_;
};

} // namespace engine
