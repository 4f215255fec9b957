#include "content/generation_stamp.h"

#include "content/content_names.h"

namespace content {

std::optional<std::string> generationStamp(std::string_view lastModified) {
    const std::size_t t = lastModified.find('T');
    // A second "T" would make the split ambiguous; such a value is no time the service gives.
    if (t == std::string_view::npos || lastModified.find('T', t + 1) != std::string_view::npos)
        return std::nullopt;
    std::string date = replaceAll(lastModified.substr(0, t), "-", "");
    std::string time = replaceAll(replaceAll(lastModified.substr(t + 1), ":", ""), ".", "");
    std::string stamp = date + lowerCase(time);
    // The stamp becomes part of a file name: one that would lead out of the cache folder is no stamp.
    if (!unsafeContentName(stamp).empty()) return std::nullopt;
    return stamp;
}

} // namespace content
