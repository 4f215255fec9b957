/*
 * Detects Persian text and rewrites a line's digits in two passes. A backward pass records the
 * nearest letter at or after each position; a forward pass tracks the last letter seen and uses
 * the recorded one while there is none.
 */
#include "platform/rtl_text/digit_script.h"

#include <fribidi.h>

#include <algorithm>
#include <array>
#include <vector>

namespace engine::rtl {

namespace {

enum class Script { None, Arabic, Other };

constexpr std::array<char32_t, 3> digitZeros = {U'0', 0x0660, 0x06F0};

// Gives 0 to 9, or -1 for anything else: U+0665 lies 5 above U+0660 and gives 5.
int digitValue(char32_t c) {
    for (char32_t zero : digitZeros)
        if (c >= zero && c <= zero + 9) return static_cast<int>(c - zero);
    return -1;
}

// Goes by the bidi class, so spaces, punctuation and digits are None and do not end a letter's
// influence.
Script scriptOf(char32_t c) {
    const FriBidiCharType type = fribidi_get_bidi_type(c);
    if (type == FRIBIDI_TYPE_AL) return Script::Arabic;
    if (type == FRIBIDI_TYPE_LTR || type == FRIBIDI_TYPE_RTL) return Script::Other;
    return Script::None;
}

} // namespace

bool isPersian(std::u32string_view text) {
    constexpr std::array<char32_t, 6> persianLetters = {0x067E, 0x0686, 0x0698, 0x06A9, 0x06AF, 0x06CC};
    return std::any_of(text.begin(), text.end(), [&](char32_t c) {
        return std::find(persianLetters.begin(), persianLetters.end(), c) != persianLetters.end();
    });
}

void rewriteDigits(std::u32string& line, bool persian) {
    // Nearest letter after each position first, so the forward pass can fall back on it.
    std::vector<Script> after(line.size() + 1, Script::None);
    // The extra last slot stays None, so after[i + 1] is valid at the final position.
    for (size_t i = line.size(); i-- > 0;) {
        const Script s = scriptOf(line[i]);
        after[i] = s != Script::None ? s : after[i + 1];
    }
    const char32_t arabicZero = persian ? 0x06F0 : 0x0660;
    Script before = Script::None;
    for (size_t i = 0; i < line.size(); ++i) {
        const int value = digitValue(line[i]);
        if (value < 0) {
            const Script s = scriptOf(line[i]);
            if (s != Script::None) before = s;
            continue;
        }
        const Script context = before != Script::None ? before : after[i];
        // A 5 after an Arabic letter becomes U+0665, or U+06F5 when persian is set.
        line[i] = (context == Script::Arabic ? arabicZero : U'0') + static_cast<char32_t>(value);
    }
}

} // namespace engine::rtl
