#pragma once
// Log lines that outside text cannot forge: names, paths and queries come from clients.

#include <string>
#include <string_view>

namespace backend {

/// True when the bytes are well-formed, shortest-form UTF-8 without surrogates.
bool isValidUtf8(std::string_view text);

/// The text with every control character, backslash and byte that is not part of valid UTF-8 written
/// as \xNN, so that one call of logLine always makes exactly one line.
std::string escapeForLog(std::string_view text);

/// Writes one line to the log, escaped.
void logLine(std::string_view line);

} // namespace backend
