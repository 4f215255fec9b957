#pragma once
// The content-bundle store: files of the data folder's "bundles" folder, described the way
// object stores describe their objects.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace backend {

struct StoredObject {
    std::string key;                                    ///< the name it was asked for
    std::int64_t size = 0;                              ///< bytes
    std::chrono::system_clock::time_point lastModified; ///< the file's modification time
    std::string etag; ///< MD5 of the content in double quotes, like object stores
};

/// "2021-03-15T08:12:45.000Z": UTC, milliseconds, Z.
std::string formatIso8601Millis(std::chrono::system_clock::time_point time);

/// The entity tag of a file (its MD5 in double quotes). Remembered per file while its inode, size, modification and change times stay the same, so that a
/// big bundle is hashed once rather than on every answer. Empty when the file cannot be read.
std::string fileEtag(const std::filesystem::path& file);

/// Describes the object `key` under `root`; nothing when the key is unsafe or no such file exists.
std::optional<StoredObject> describeObject(const std::filesystem::path& root, const std::string& key);

} // namespace backend
