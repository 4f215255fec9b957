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

std::string escapeUri(std::string_view text) {
    static constexpr std::string_view kKept = "-._~:/?#[]@!$&'()*+,;=";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x80 && (std::isalnum(c) || kKept.find(ch) != std::string_view::npos)) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string fileUrl(std::string_view pathOrUrl) {
    auto colon = pathOrUrl.find(':');
    auto slash = pathOrUrl.find('/');
    // A scheme is letters before the first ':' with no '/' in front of it.
    bool hasScheme =
        colon != std::string_view::npos && colon > 1 && (slash == std::string_view::npos || colon < slash);
    return hasScheme ? std::string(pathOrUrl) : "file://" + std::string(pathOrUrl);
}

} // namespace hub
