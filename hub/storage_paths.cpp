/*
 * Builds the hub's folder paths for a platform and turns paths into URLs for web requests. Both
 * encoding functions share one byte-wise encoder and differ in the characters they keep, while
 * hasScheme decides whether a text is already a URL.
 */
#include "hub/storage_paths.h"

#include <cctype>

namespace hub {

StoragePaths storagePaths(engine::Platform platform, std::string_view persistent, std::string_view appData) {
    const std::string data(appData), keep(persistent);
    StoragePaths p;
    switch (platform) {
    case engine::Platform::Android:
    case engine::Platform::IPhone:
        p.thumbTexPath = keep + "/Resources/";
        p.offlinePath = escapeUri("file://" + p.thumbTexPath);
        p.offlinePathSA = platform == engine::Platform::Android ? "jar:file://" + data + "!/assets/Resources/"
                                                                : data + "/Raw/Resources/";
        p.cachePath = keep + "/Resources/Cache/";
        break;
    case engine::Platform::MacDesktop:
        p.thumbTexPath = data + "/Data/StreamingAssets/Resources/";
        p.offlinePath = "file:" + p.thumbTexPath;
        p.offlinePathSA = "file:" + data + "/Data/StreamingAssets/Resources/";
        p.cachePath = data + "/Data/StreamingAssets/Resources/Cache/";
        break;
    case engine::Platform::Other:
        p.thumbTexPath = data + "/StreamingAssets/Resources/";
        p.offlinePath = "file://" + p.thumbTexPath;
        p.offlinePathSA = "file://" + data + "/StreamingAssets/Resources/";
        p.cachePath = data + "/StreamingAssets/Resources/Cache/";
        break;
    }
    return p;
}

namespace {
bool hasScheme(std::string_view pathOrUrl) {
    auto colon = pathOrUrl.find(':');
    // Requiring more than one character before the colon keeps a drive path such as "C:/data" from
    // passing as a URL.
    auto slash = pathOrUrl.find('/');
    // A scheme is letters before the first ':' with no '/' in front of it.
    return colon != std::string_view::npos && colon > 1 && (slash == std::string_view::npos || colon < slash);
}

std::string percentEncoded(std::string_view text, std::string_view kept) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        // The range test comes first so that bytes of a multi-byte character are always encoded,
        // whatever isalnum says of them in the current locale.
        if (c < 0x80 && (std::isalnum(c) || kept.find(ch) != std::string_view::npos)) {
            out += ch;
        } else {
            out += '%';
            // High half, then low half of the byte: a space, 0x20, becomes "%20".
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}
} // namespace

// '%' is not kept, so text that is already encoded would be encoded twice: "%20" becomes "%2520".
std::string escapeUri(std::string_view text) {
    return percentEncoded(text, "-._~:/?#[]@!$&'()*+,;=");
}

// In a URL folder the name "a b#1.jpg" becomes "a%20b%231.jpg"; unencoded, the '#' would start a
// fragment and cut the name short.
std::string fileInFolderUrl(std::string_view folderUrl, std::string_view name) {
    return std::string(folderUrl) +
           (hasScheme(folderUrl) ? percentEncoded(name, "-._~/") : std::string(name));
}

std::string fileUrl(std::string_view pathOrUrl) {
    return hasScheme(pathOrUrl) ? std::string(pathOrUrl) : "file://" + std::string(pathOrUrl);
}

} // namespace hub
