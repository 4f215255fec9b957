#pragma once
// A private scratch folder for the fuzz targets that need files: made once per process, emptied
// between inputs, removed at exit.

#include <filesystem>

namespace fuzzing {

/// The process's scratch folder (made on first use under the system temp folder).
const std::filesystem::path& scratchFolder();

/// Removes everything inside the scratch folder.
void clearScratch();

/// Writes the bytes as a whole file.
void writeBytes(const std::filesystem::path& file, const void* data, std::size_t size);

} // namespace fuzzing
