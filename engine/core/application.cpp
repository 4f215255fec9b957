/*
 * Converts between platforms and their names, and passes web links on to the host's opener after
 * checking their scheme and characters.
 */
#include "engine/core/application.h"

#include "engine/core/log.h"

#include <algorithm>
#include <cctype>

namespace engine {

// Accepts several spellings for one platform, such as "ios" and "iphone"; an unknown name gives
// nullopt, not Other.
std::optional<Platform> platformFromName(std::string_view name) {
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    if (n == "android") return Platform::Android;
    if (n == "iphone" || n == "ios") return Platform::IPhone;
    if (n == "macos" || n == "osx") return Platform::MacDesktop;
    if (n == "other" || n == "linux" || n == "desktop") return Platform::Other;
    return std::nullopt;
}

const char* platformName(Platform p) {
    switch (p) {
    case Platform::Android:
        return "android";
    case Platform::IPhone:
        return "iphone";
    case Platform::MacDesktop:
        return "macos";
    case Platform::Other:
        return "other";
    }
    return "other";
}

bool Application::openUrl(const std::string& url) {
    auto lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    bool web = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    // Control characters such as line breaks are refused anywhere in the URL.
    bool clean = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    if (!web || !clean) {
        Log::write("Refused to open a link that is not an http or https address: " + url.substr(0, 200));
        return false;
    }
    if (urlOpener)
        urlOpener(url);
    else
        Log::write("Open URL: " + url);
    return true;
}

} // namespace engine
