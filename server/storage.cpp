/*
 * Describes stored files by size, modification time and an ETag made from the MD5 of their
 * content. describeObject resolves a key inside the root and calls fileEtag, which keeps hashes in
 * a process-wide cache by path. A cached hash is used only while the file's stat data is
 * unchanged.
 */
#include "server/storage.h"

#include "server/digest.h"
#include "server/path_guard.h"

#include <sys/stat.h>

#include <ctime>
#include <map>
#include <mutex>
#include <tuple>

namespace backend {

std::string formatIso8601Millis(std::chrono::system_clock::time_point time) {
    auto millis = std::chrono::floor<std::chrono::milliseconds>(time);
    // Rounding down keeps the remainder between 0 and 999 even before 1970: -1 ms becomes second
    // -1 and ".999".
    auto seconds = std::chrono::floor<std::chrono::seconds>(millis);
    std::time_t t = std::chrono::system_clock::to_time_t(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[40];
    std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(buffer + n, sizeof buffer - n, ".%03dZ", static_cast<int>((millis - seconds).count()));
    return buffer;
}

namespace {

using FileIdentity = std::tuple<dev_t, ino_t, off_t, std::int64_t, std::int64_t>;

std::int64_t nanoseconds(const timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The change time catches a file rewritten at the same size whose modification time was then set
// back.
FileIdentity identityOf(const struct stat& info) {
    return {info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

struct EtagCache {
    std::mutex mutex;
    std::map<std::string, std::pair<FileIdentity, std::string>> byPath;
};

EtagCache& etagCache() {
    static EtagCache cache;
    return cache;
}

} // namespace

std::string fileEtag(const std::filesystem::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) return {};
    const FileIdentity identity = identityOf(info);
    EtagCache& cache = etagCache();
    {
        // The lock is released before the file is read, so hashing a large file doesn't hold up
        // other lookups. Two threads may hash the same file at once, which only repeats work.
        std::lock_guard lock(cache.mutex);
        auto known = cache.byPath.find(file.string());
        if (known != cache.byPath.end() && known->second.first == identity) return known->second.second;
    }
    const std::optional<std::string> content = readWholeFile(file);
    if (!content) return {};
    std::string etag = "\"" + md5Hex(*content) + "\"";
    // A file changed between the stat and the read is not remembered: the next answer hashes it again.
    struct stat after {};
    std::lock_guard lock(cache.mutex);
    if (::stat(file.c_str(), &after) == 0 && identityOf(after) == identity &&
        static_cast<off_t>(content->size()) == info.st_size)
        cache.byPath[file.string()] = {identity, etag};
    return etag;
}

std::optional<StoredObject> describeObject(const std::filesystem::path& root, const std::string& key) {
    auto file = resolveInside(root, key);
    if (!file) return std::nullopt;
    struct stat info {};
    if (::stat(file->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    StoredObject object;
    object.etag = fileEtag(*file);
    // The file can vanish or become unreadable after the stat above; it then counts as missing.
    if (object.etag.empty()) return std::nullopt;
    object.key = key;
    object.size = static_cast<std::int64_t>(info.st_size);
    // The cast is needed where system_clock ticks more coarsely than nanoseconds.
    object.lastModified =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    return object;
}

} // namespace backend
