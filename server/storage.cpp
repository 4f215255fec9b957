#include "server/storage.h"

#include "server/digest.h"
#include "server/path_guard.h"

#include <sys/stat.h>

#include <ctime>

namespace backend {

std::string formatIso8601Millis(std::chrono::system_clock::time_point time) {
    auto millis = std::chrono::floor<std::chrono::milliseconds>(time);
    auto seconds = std::chrono::floor<std::chrono::seconds>(millis);
    std::time_t t = std::chrono::system_clock::to_time_t(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[40];
    std::size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
    std::snprintf(buffer + n, sizeof buffer - n, ".%03dZ", static_cast<int>((millis - seconds).count()));
    return buffer;
}

std::optional<StoredObject> describeObject(const std::filesystem::path& root, const std::string& key) {
    auto file = resolveInside(root, key);
    if (!file) return std::nullopt;
    struct stat info {};
    if (::stat(file->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    auto content = readWholeFile(*file);
    if (!content) return std::nullopt;
    StoredObject object;
    object.key = key;
    object.size = static_cast<std::int64_t>(content->size());
    object.lastModified =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    object.etag = "\"" + md5Hex(*content) + "\"";
    return object;
}

} // namespace backend
