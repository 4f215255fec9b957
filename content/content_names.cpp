/*
 * String functions that derive a print's content name, display name and cache file name from its
 * target name, and check that a name may be used for a cache file.
 */
#include "content/content_names.h"

#include <cctype>

namespace content {

std::string replaceAll(std::string_view text, std::string_view what, std::string_view with) {
    // An empty search text is found at every position without moving from forward, so the loop
    // below would never end.
    if (what.empty()) return std::string(text);
    std::string out;
    std::size_t from = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, from)) {
        out.append(text.substr(from, at - from)).append(with);
        from = at + what.size();
    }
    return out.append(text.substr(from));
}

std::string lowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

std::string contentName(std::string_view targetName) {
    return replaceAll(targetName, "_Unlocked", "");
}

std::string displayName(std::string_view targetName) {
    std::string name(targetName);
    // The suffixes begin with an underscore and must go before underscores become spaces:
    // Red_Fox_Quil gives Red_Fox, then Red Fox.
    for (std::string_view suffix : {"_Unlocked", "_Quil", "_Davex"})
        name = replaceAll(name, suffix, "");
    return replaceAll(name, "_", " ");
}

std::string cacheFileName(std::string_view name, std::string_view stamp) {
    return lowerCase(std::string(name) + "$" + std::string(stamp));
}

std::string contentOfCacheFile(std::string_view fileName) {
    // Without a $ find returns npos and the whole name comes back.
    return std::string(fileName.substr(0, fileName.find('$')));
}

std::string unsafeContentName(std::string_view name) {
    if (name.empty()) return "the content name is empty";
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return "the content name '" + std::string(name) + "' holds a path separator";
    if (name.find("..") != std::string_view::npos)
        return "the content name '" + std::string(name) + "' holds \"..\"";
    // The cast keeps bytes above 0x7F, as in UTF-8 names, from counting as negative and so as
    // control characters.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20) return "the content name holds a control character";
    return "";
}

} // namespace content
