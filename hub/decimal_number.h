#pragma once
// Product ids and page labels arrive as object names and label texts; they must be decimal integers.

#include <optional>
#include <string_view>

namespace hub {

/// The text as an int: optional surrounding blanks, an optional sign, decimal digits only, within the
/// range of int. Anything else (empty, "12a", "0x1F", "1.5", too large) gives nullopt.
std::optional<int> parseDecimalInt(std::string_view text);

} // namespace hub
