/*
 * Validates UTF-8 one sequence at a time and escapes text for the log. Both loops advance by what
 * sequenceLength reports; on 0, isValidUtf8 gives up, while escapeForLog writes that single byte
 * as hex and tries again at the next one.
 */
#include "server/log_text.h"

#include "engine/core/log.h"

namespace backend {
namespace {

// The length of the valid UTF-8 sequence at `at`, or 0 when the bytes there are not one.
std::size_t sequenceLength(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    // Leads 0xc0 and 0xc1 are left out because they could only start overlong forms, and those
    // above 0xf4 because they would pass U+10FFFF.
    std::size_t length = lead >= 0xc2 && lead <= 0xdf   ? 2
                         : lead >= 0xe0 && lead <= 0xef ? 3
                         : lead >= 0xf0 && lead <= 0xf4 ? 4
                                                        : 0;
    // Keeps the reads below inside the text when a sequence is cut off at its end.
    if (length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xc0) != 0x80) return 0;
    unsigned char second = byte(at + 1);
    if (lead == 0xe0 && second < 0xa0) return 0; // overlong
    if (lead == 0xed && second > 0x9f) return 0; // surrogate
    if (lead == 0xf0 && second < 0x90) return 0; // overlong
    if (lead == 0xf4 && second > 0x8f) return 0; // past U+10FFFF
    return length;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        std::size_t length = sequenceLength(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string escapeForLog(std::string_view text) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        auto c = static_cast<unsigned char>(text[at]);
        std::size_t length = sequenceLength(text, at);
        // Escaping the backslash keeps the output unambiguous: a typed "\x0a" becomes "\x5cx0a",
        // while a real newline becomes "\x0a".
        if (length == 0 || c < 0x20 || c == 0x7f || c == '\\') {
            out += "\\x";
            out += digits[c >> 4];
            out += digits[c & 0x0f];
            ++at;
        } else {
            out.append(text.substr(at, length));
            at += length;
        }
    }
    return out;
}

void logLine(std::string_view line) {
    engine::Log::write(escapeForLog(line));
}

} // namespace backend
