#pragma once
// UTF-8 to code points and back: text drawing and the right-to-left converter share this one codec.

#include <string>
#include <string_view>

namespace engine::utf8 {

/// Decodes UTF-8; every byte that does not start a valid, shortest-form sequence becomes U+FFFD.
std::u32string decode(std::string_view text);

/// Appends the UTF-8 form of each code point; surrogates and values past U+10FFFF become U+FFFD.
void append(std::u32string_view codePoints, std::string& out);

} // namespace engine::utf8
