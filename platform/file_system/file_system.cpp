/*
 * Backs the static FileSystem calls with POSIX reads, std::filesystem and writeFileAtomically.
 * Both readers go through readWhole() and both listings through list(), while failures noticed
 * here get their wording from failure(). The std::filesystem calls that touch the disk use the
 * error_code forms, so trouble comes back as a value instead of an exception. No state is kept
 * between calls: an answer describes the disk at that moment and may be outdated by the next call.
 */
#include "platform/file_system.h"

#include "engine/core/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string inQuotes(std::string_view path) {
    return "\"" + std::string(path) + "\"";
}

// Gives messages one shape: action "read", path "a.txt" and reason "it is a folder" become: cannot
// read "a.txt": it is a folder.
std::string failure(std::string_view action, std::string_view path, const std::string& reason) {
    return "cannot " + std::string(action) + " " + inQuotes(path) + ": " + reason;
}

// Must run before any other call that may change errno, or the reason reported is the wrong one.
std::string errnoText() {
    return std::strerror(errno);
}

// Finds the plain reasons a write would fail, to give a clearer message than the system's. The
// disk can change afterwards, so the write still has to report its own errors.
FileStatus checkWritableTarget(std::string_view path) {
    if (path.empty()) return {failure("write", path, "empty path")};
    fs::path target{std::string(path)};
    std::error_code ec;
    auto folder = target.parent_path();
    // A bare name such as "notes.txt" has an empty parent and means the current folder, so there
    // is nothing to check; "a/notes.txt" needs "a" to exist.
    if (!folder.empty() && !fs::is_directory(folder, ec))
        return {failure("write", path, "the folder " + inQuotes(folder.string()) + " does not exist")};
    if (fs::is_directory(target, ec)) return {failure("write", path, "it is a folder")};
    return {};
}

// Works for any container of byte-sized elements. An empty file succeeds with an empty container,
// because success is told by the value being present, not by its size.
template <class Container> FileResult<Container> readWhole(std::string_view path) {
    int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {std::nullopt, failure("read", path, errnoText())};
    struct stat st {};
    // Opening a folder read-only can succeed, so it is recognised here rather than by a later read
    // error.
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(fd);
        return {std::nullopt, failure("read", path, "it is a folder")};
    }
    Container data;
    // The size is only a hint for the allocation. The loop reads until end of file, so a file that
    // reports size 0 or grows meanwhile is still read to its end.
    if (st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data came; trying again loses nothing.
            if (errno == EINTR) continue;
            // Taken before close(), which may overwrite errno.
            std::string reason = errnoText();
            ::close(fd);
            return {std::nullopt, failure("read", path, reason)};
        }
        data.insert(data.end(), buf, buf + n);
    }
    ::close(fd);
    return {std::move(data), {}};
}

enum class EntryKind { File, Folder };

// Collects matching names first and builds the paths after sorting. Names compare by character
// code, so "10.txt" comes before "9.txt" and "B" before "a".
FileResult<std::vector<std::string>> list(std::string_view folder, std::string_view pattern, EntryKind kind) {
    std::error_code ec;
    fs::directory_iterator it(fs::path(std::string(folder)), ec);
    if (ec) return {std::nullopt, failure("list", folder, ec.message())};
    std::string glob(pattern);
    std::vector<std::string> names;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        // Kept apart from ec: an entry whose type cannot be read is skipped, without passing for a
        // failure of the listing itself.
        std::error_code typeEc;
        // Both tests follow links, so a link is listed as the kind of thing it points to.
        bool wanted = kind == EntryKind::File ? it->is_regular_file(typeEc) : it->is_directory(typeEc);
        auto name = it->path().filename().string();
        // With no flags, fnmatch lets "*" match a leading dot, so hidden entries are listed too.
        if (wanted && fnmatch(glob.c_str(), name.c_str(), 0) == 0) names.push_back(std::move(name));
    }
    // A failed increment turns the iterator into the end iterator, so the loop just stops; without
    // this check a partial list would look complete.
    if (ec) return {std::nullopt, failure("list", folder, ec.message())};
    std::sort(names.begin(), names.end());
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (auto& name : names)
        paths.push_back((fs::path(std::string(folder)) / name).string());
    return {std::move(paths), {}};
}

} // namespace

bool FileSystem::exists(std::string_view path) {
    std::error_code ec;
    return !path.empty() && fs::exists(fs::path(std::string(path)), ec);
}

bool FileSystem::fileExists(std::string_view path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(fs::path(std::string(path)), ec);
}

bool FileSystem::folderExists(std::string_view path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(fs::path(std::string(path)), ec);
}

FileStatus FileSystem::createFolder(std::string_view path) {
    if (path.empty()) return {failure("create the folder", path, "empty path")};
    fs::path p{std::string(path)};
    std::error_code ec;
    fs::create_directories(p, ec);
    std::error_code checkEc;
    // The folder being there decides, not ec, so one that existed already or was made by someone
    // else meanwhile counts as success.
    if (fs::is_directory(p, checkEc)) return {};
    return {failure("create the folder", path, ec ? ec.message() : "a file is in the way")};
}

FileStatus FileSystem::deleteFolder(std::string_view path) {
    if (path.empty()) return {failure("delete the folder", path, "empty path")};
    fs::path p{std::string(path)};
    std::error_code ec;
    // Does not follow links: a link to a folder is refused below, and the folder it points to
    // keeps its contents.
    auto status = fs::symlink_status(p, ec);
    if (status.type() == fs::file_type::not_found) return {};
    if (status.type() != fs::file_type::directory)
        return {failure("delete the folder", path, "it is not a folder")};
    fs::remove_all(p, ec);
    if (ec) return {failure("delete the folder", path, ec.message())};
    return {};
}

FileStatus FileSystem::deleteFile(std::string_view path) {
    if (path.empty()) return {failure("delete the file", path, "empty path")};
    fs::path p{std::string(path)};
    std::error_code ec;
    // Looks at the link itself, so a link to a folder is deleted like a file and its target stays.
    auto status = fs::symlink_status(p, ec);
    if (status.type() == fs::file_type::not_found) return {};
    if (status.type() == fs::file_type::directory)
        return {failure("delete the file", path, "it is a folder")};
    fs::remove(p, ec);
    if (ec) return {failure("delete the file", path, ec.message())};
    return {};
}

FileResult<Bytes> FileSystem::readBytes(std::string_view path) {
    return readWhole<Bytes>(path);
}

FileResult<std::string> FileSystem::readText(std::string_view path) {
    auto result = readWhole<std::string>(path);
    // The mark is three bytes long, hence erase(0, 3). A failed read has no value and passes
    // through unchanged.
    if (result.value && result.value->starts_with("\xEF\xBB\xBF")) result.value->erase(0, 3);
    return result;
}

FileStatus FileSystem::writeBytes(std::string_view path, std::span<const std::uint8_t> bytes) {
    // An empty string from the writer means success, which is how FileStatus reads it too.
    return {writeFileAtomically(std::string(path), bytes)};
}

FileStatus FileSystem::writeText(std::string_view path, std::string_view text) {
    return writeBytes(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

FileStatus FileSystem::copyFile(std::string_view from, std::string_view to) {
    fs::path source{std::string(from)};
    std::error_code ec;
    if (!fs::is_regular_file(source, ec)) {
        return {failure("copy", from, fs::exists(source, ec) ? "it is not a file" : "no such file")};
    }
    // Checked before any copying starts, so a bad target costs no work.
    if (auto status = checkWritableTarget(to); !status) return status;
    // The callback fills the temporary file and returns an empty string for success or the reason
    // of the failure.
    std::string error = writeFileAtomically(std::string(to), [&](const std::string& temp) {
        std::error_code copyEc;
        fs::copy_file(source, temp, copyEc);
        return copyEc ? copyEc.message() : std::string();
    });
    if (!error.empty()) return {failure("copy " + inQuotes(from) + " to", to, error)};
    return {};
}

FileResult<std::vector<std::string>> FileSystem::listFiles(std::string_view folder,
                                                           std::string_view pattern) {
    return list(folder, pattern, EntryKind::File);
}

FileResult<std::vector<std::string>> FileSystem::listFolders(std::string_view folder,
                                                             std::string_view pattern) {
    return list(folder, pattern, EntryKind::Folder);
}

} // namespace engine
