/*
 * Joins name and value pairs with '=' and '&' after encoding both sides byte by byte, so an '&'
 * inside a value comes out as %26 and cannot be taken for a separator.
 */
#include "engine/web/web_request.h"

namespace engine {
namespace {

// The HTML form rules: letters, digits and "*-._" stay, space becomes '+', every other byte %XX.
void appendEncoded(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                          c == '*' || c == '-' || c == '.' || c == '_';
        if (keep) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // The high four bits come first: byte 0xE9 gives 14 and 9, hence %E9.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

} // namespace

std::string formUrlEncode(const WebRequest::FormFields& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        if (!out.empty()) out += '&';
        appendEncoded(out, name);
        out += '=';
        appendEncoded(out, value);
    }
    return out;
}

} // namespace engine
