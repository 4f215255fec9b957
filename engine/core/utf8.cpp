/*
 * Converts UTF-8 bytes to code points and back, putting U+FFFD in place of what is invalid instead
 * of failing. decode walks the text with sequenceAt, which judges one sequence and reports its
 * length, or 0 for a bad start; append applies the same range limits before writing. Nothing is
 * kept between calls, so a character split over two decode calls becomes replacements.
 */
#include "engine/core/utf8.h"

namespace engine::utf8 {

namespace {

constexpr char32_t replacement = 0xFFFD;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed sequence at text[i], its code point in `cp`; 0 when there is none.
size_t sequenceAt(std::string_view text, size_t i, char32_t& cp) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    }
    // The length test comes first so that the loop cannot read past the end. A stray continuation
    // byte matched no lead pattern and still has length 0.
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        valid = isContinuation(byte);
        cp = (cp << 6) | (byte & 0x3F);
    }
    // The minimum refuses overlong forms: C0 80 yields 0, below 0x80. E2 82 AC builds 0x2, 0x82,
    // then 0x20AC, which passes.
    valid = valid && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    return valid ? length : 0;
}

} // namespace

std::u32string decode(std::string_view text) {
    std::u32string out;
    // Each code point uses up at least one byte, so this is enough for the whole result.
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        char32_t cp = 0;
        if (size_t length = sequenceAt(text, i, cp)) {
            out.push_back(cp);
            i += length;
        } else {
            // One replacement per bad byte keeps the rest of the text readable after a stray byte.
            out.push_back(replacement);
            ++i;
        }
    }
    return out;
}

void append(std::u32string_view codePoints, std::string& out) {
    for (char32_t cp : codePoints) {
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = replacement;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

} // namespace engine::utf8
