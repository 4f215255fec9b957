/*
 * Decodes UTF-8 one sequence at a time: the lead byte gives the length, continuation bytes add six
 * bits each, and the finished value is checked before it is stored.
 */
#include "engine/render/utf8.h"

namespace engine {

std::u32string decodeUtf8(std::string_view text) {
    constexpr char32_t kReplacement = 0xFFFD;
    std::u32string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t cp = 0;
        if (lead < 0x80) {
            cp = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // j ends at the first byte that does not belong, and decoding resumes there: E2 41 gives
        // U+FFFD and then "A".
        std::size_t j = 1;
        for (; j <= std::size_t(extra); ++j) {
            if (i + j >= text.size()) break;
            const auto c = static_cast<unsigned char>(text[i + j]);
            if ((c & 0xC0) != 0x80) break;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (j <= std::size_t(extra)) {
            out.push_back(kReplacement);
            i += j;
            continue;
        }
        // Smallest value allowed for each count of extra bytes, which rejects overlong forms: C0
        // 80 decodes to 0, below 0x80. Surrogates are refused too.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        const bool valid = cp >= kMin[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        out.push_back(valid ? cp : kReplacement);
        i += std::size_t(extra) + 1;
    }
    return out;
}

} // namespace engine
