#include "platform/http_probe.h"

namespace engine {
namespace {

// Length of the UTF-8 sequence a byte starts; 1 for bytes that start none, so bad input still counts.
std::size_t sequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

} // namespace

std::size_t utf8PrefixBytes(std::string_view text, std::size_t characters) {
    std::size_t at = 0;
    for (std::size_t count = 0; count < characters; ++count) {
        if (at >= text.size()) return std::string_view::npos;
        const std::size_t want = sequenceLength(static_cast<unsigned char>(text[at]));
        std::size_t got = 1;
        while (got < want && at + got < text.size() &&
               isContinuation(static_cast<unsigned char>(text[at + got])))
            ++got;
        // A sequence cut by the end of the text may still be completed by bytes not yet received.
        if (got < want && at + got == text.size()) return std::string_view::npos;
        at += got;
    }
    return at;
}

std::string probeText(long status, std::string_view body, std::size_t length) {
    if (status < 200 || status > 298) return "";
    std::size_t characters = 0;
    std::size_t bytes = 0;
    while (characters < length && bytes < body.size()) {
        const std::size_t next = utf8PrefixBytes(body.substr(bytes), 1);
        bytes += next == std::string_view::npos ? body.size() - bytes : next;
        ++characters;
    }
    std::string text(body.substr(0, bytes));
    text.append(length - characters, '\0');
    return text;
}

} // namespace engine
