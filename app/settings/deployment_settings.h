#pragma once
// Deployment settings of the desktop player: where the servers are and the keys they expect.
//
// Addresses come from a TOML settings file (see vestro.example.toml); an environment variable of the
// same meaning wins over the file:
//
//     catalogue_url        VESTRO_CATALOGUE_URL        catalogue base address, ends in "/"
//     signed_url_service   VESTRO_SIGNED_URL_SERVICE   full address of the signed-URL service
//     probe_url            VESTRO_PROBE_URL            connectivity probe page
//     probe_marker         VESTRO_PROBE_MARKER         text the probe page carries in its first 80 characters
//     location_url         VESTRO_LOCATION_URL         location service base address, ends in "/"
//
// Optional: refused_permissions, a list of Android permission names ("android.permission.CAMERA")
// that the desktop refuses when the app asks for them; every other permission is granted.
//
// The two keys are secrets and never sit in the settings file: each comes from its environment
// variable (VESTRO_ACCESS_KEY, VESTRO_LOCATION_KEY) or else from a file named in the settings file
// (access_key_file, location_key_file; relative to the settings file's folder) that only its owner
// may read (mode 0600 or stricter). A key written inline, a key file open to group or others, a
// missing setting or an unknown one is refused with a message naming the key. No message and no
// summary line ever contains a key.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vestro {

struct DeploymentSettings {
    std::string catalogueUrl;
    std::string signedUrlService;
    std::string probeUrl;
    std::string probeMarker;
    std::string locationUrl;
    std::string accessKey;         ///< secret: never log it
    std::string locationKey;       ///< secret: never log it
    std::string accessKeySource;   ///< where the access key came from (variable name or file path)
    std::string locationKeySource; ///< where the location key came from
    /// Android permission names the desktop refuses (for good) when the app asks; the rest are granted.
    std::vector<std::string> refusedPermissions;

    /// One line per setting, for the log; keys appear only as their source.
    std::vector<std::string> summary() const;
};

/// Looks up an environment variable; nullopt when unset or empty.
using Environment = std::function<std::optional<std::string>(const std::string& name)>;

/// The process environment.
Environment processEnvironment();

/// The settings, or every problem found, one per line.
struct DeploymentSettingsLoad {
    std::optional<DeploymentSettings> settings;
    std::string error;

    bool ok() const { return settings.has_value(); }
    explicit operator bool() const { return ok(); }
};

/// Reads the settings file and the environment. An empty file path reads the environment only.
DeploymentSettingsLoad loadDeploymentSettings(const std::filesystem::path& file,
                                              const Environment& env = processEnvironment());

} // namespace vestro
