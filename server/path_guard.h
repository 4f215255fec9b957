#pragma once
// Maps request paths onto files of the data folder without ever leaving it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

/// True when the relative name stays inside its folder: not empty, no NUL or backslash, no leading "/",
/// and no empty, "." or ".." segment, nor one that starts with "." (hidden files are never served).
bool isSafeRelativePath(std::string_view relative);

/// The file `relative` inside `root`, when the name is safe and the file (after following links) lies in
/// root.
std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& root,
                                                   std::string_view relative);

/// The whole content of a regular file, or nothing when it is missing, not a file or unreadable.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

} // namespace backend
