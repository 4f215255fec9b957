#pragma once
// UTF-8 to code points for text drawing.

#include <string>
#include <string_view>

namespace engine {

/// Decodes UTF-8; malformed or truncated sequences become U+FFFD, never an error.
std::u32string decodeUtf8(std::string_view text);

} // namespace engine
