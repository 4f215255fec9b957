#pragma once
// Facts about the running application: platform, folders, build version, screen size,
// and the two things an app asks of its host: open a URL, quit.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class Platform { Android, IPhone, MacDesktop, Other };

/// "android", "iphone", "macos", "other" (case-insensitive).
std::optional<Platform> platformFromName(std::string_view name);
const char* platformName(Platform p);

struct Application {
    Platform platform = Platform::Other;
    std::string persistentDataPath;  ///< writable, per installation
    std::string dataPath;            ///< application data folder (read-only)
    std::string streamingAssetsPath; ///< raw files shipped with the package (read-only)
    std::string version = "0.1";     ///< the build's version text

    int screenWidth = 1080;
    int screenHeight = 1920;

    /// Opens a URL in the system browser. Only http and https addresses are passed on;
    /// anything else is refused and logged. Returns whether the URL was handed on.
    bool openUrl(const std::string& url);
    /// Asks the host to quit after this frame.
    void quit() { quitRequested = true; }
    bool quitRequested = false;

    /// What openUrl hands an accepted URL to. The desktop player starts the system browser;
    /// tests record the calls. Unset: the URL is only logged.
    std::function<void(const std::string&)> urlOpener;
};

} // namespace engine
