/*
 * Turns a relative name into a file path in two stages: a check on the text alone, then a
 * comparison of canonical paths that follows links. resolveInside runs the text check itself
 * before it touches the disk. readWholeFile checks no containment and reads whatever path it is
 * given.
 */
#include "server/path_guard.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace backend {

bool isSafeRelativePath(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') return false;
    if (relative.find('\0') != std::string_view::npos || relative.find('\\') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The bound is inclusive so that a trailing slash is caught: for "a/" the second round starts
    // at 2, the size, finds an empty segment and refuses the name.
    while (start <= relative.size()) {
        std::size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        std::string_view segment = relative.substr(start, end - start);
        if (segment.empty() || segment.front() == '.') return false;
        start = end + 1;
    }
    return true;
}

std::optional<std::filesystem::path> resolveInside(const std::filesystem::path& root,
                                                   std::string_view relative) {
    if (!isSafeRelativePath(relative)) return std::nullopt;
    std::error_code error;
    auto base = std::filesystem::weakly_canonical(root, error);
    if (error) return std::nullopt;
    // A trailing slash leaves an empty last element, which would match nothing in the target.
    if (!base.has_filename()) base = base.parent_path();
    auto target = std::filesystem::weakly_canonical(root / std::filesystem::path(relative), error);
    if (error) return std::nullopt;
    // A link inside the data folder may point anywhere; what it points at must still be inside.
    auto [rootEnd, targetIt] = std::mismatch(base.begin(), base.end(), target.begin(), target.end());
    // The comparison goes element by element, so "/srv/data-old" does not count as inside
    // "/srv/data".
    if (rootEnd != base.end()) return std::nullopt;
    return target;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(content).str();
}

} // namespace backend
