#pragma once
// Whole-file reads and writes for tests that set up or inspect files on disk.

#include <filesystem>
#include <string>
#include <string_view>

namespace vestro::testing {

/// Writes the bytes as the whole file (binary), creating its parent folders; throws
/// std::runtime_error when the file cannot be written.
void writeFile(const std::filesystem::path& path, std::string_view bytes);

/// The whole file as bytes; empty when it is missing or cannot be read.
std::string readFile(const std::filesystem::path& path);

} // namespace vestro::testing
