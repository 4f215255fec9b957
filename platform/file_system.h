#pragma once
// FileSystem: whole-file reads and writes and folder housekeeping for the app.
//
// Nothing here throws: every call reports failure as a value carrying a reason that names the path.
// Writes are atomic: the bytes go to a temporary file in the same folder that is then renamed over
// the target, so a reader (or a crash) sees the old file or the new one, never half of one. The
// temporary is removed when the write fails. A write does not create missing folders.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

/// Success, or the reason of a failure (naming the path at fault).
struct FileStatus {
    std::string error;

    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

/// A value, or the reason it could not be had. Dereference only when ok().
template <class T> struct FileResult {
    std::optional<T> value;
    std::string error;

    bool ok() const { return value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& operator*() const { return *value; }
    const T* operator->() const { return &*value; }
};

using Bytes = std::vector<std::uint8_t>;

class FileSystem {
  public:
    /// True if a file or a folder exists at path.
    static bool exists(std::string_view path);
    /// True if a regular file (or a link to one) exists at path.
    static bool fileExists(std::string_view path);
    /// True if a folder exists at path.
    static bool folderExists(std::string_view path);

    /// Creates the folder and any missing parents; an existing folder is success.
    static FileStatus createFolder(std::string_view path);
    /// Deletes the folder and everything in it; a missing folder is success, a file at path an error.
    static FileStatus deleteFolder(std::string_view path);
    /// Deletes one file; a missing file is success, a folder at path an error.
    static FileStatus deleteFile(std::string_view path);

    /// The whole file as bytes.
    static FileResult<Bytes> readBytes(std::string_view path);
    /// The whole file as text (a leading UTF-8 byte-order mark is dropped).
    static FileResult<std::string> readText(std::string_view path);

    /// Replaces (or creates) the file with these bytes, atomically.
    static FileStatus writeBytes(std::string_view path, std::span<const std::uint8_t> bytes);
    /// Replaces (or creates) the file with this text, atomically.
    static FileStatus writeText(std::string_view path, std::string_view text);
    /// Copies a file over to (replacing it), atomically.
    static FileStatus copyFile(std::string_view from, std::string_view to);

    /// Paths (folder + "/" + name) of the files directly in folder whose names match the pattern,
    /// sorted by name. Pattern: "*" any run of characters, "?" one character, "[abc]" one of a set.
    static FileResult<std::vector<std::string>> listFiles(std::string_view folder,
                                                          std::string_view pattern = "*");
    /// The same for the folders directly in folder.
    static FileResult<std::vector<std::string>> listFolders(std::string_view folder,
                                                            std::string_view pattern = "*");
};

} // namespace engine
