/*
 * Builds the player's settings from a TOML table and an environment lookup, steered by two tables
 * that tie each setting's names to the member it fills. A file that is absent or can't be parsed
 * ends the load at once. After that, the key check and the readers share one table and one
 * Problems list and carry on past an error, so a single run reports everything wrong. The settings
 * are handed out only if that list stayed empty.
 */
#include "app/settings/deployment_settings.h"

#include "app/settings/key_file.h"

#include <toml++/toml.h>

#include <cstdlib>

namespace vestro {
namespace {

struct Address {
    const char* key;
    const char* env;
    // A pointer to member, so one loop can fill every address: a new one needs a row in the table
    // below, not new code.
    std::string DeploymentSettings::*member;
    bool isBase; // a base address that paths are appended to, so it must end in "/"
    // False for probe_marker, which is free text: it must not be empty, but checkAddress lets it
    // through otherwise.
    bool isUrl;
};

const Address addresses[] = {
    {"catalogue_url", "VESTRO_CATALOGUE_URL", &DeploymentSettings::catalogueUrl, true, true},
    {"signed_url_service", "VESTRO_SIGNED_URL_SERVICE", &DeploymentSettings::signedUrlService, false, true},
    {"probe_url", "VESTRO_PROBE_URL", &DeploymentSettings::probeUrl, false, true},
    {"probe_marker", "VESTRO_PROBE_MARKER", &DeploymentSettings::probeMarker, false, false},
    {"location_url", "VESTRO_LOCATION_URL", &DeploymentSettings::locationUrl, true, true},
};

struct Secret {
    const char* fileKey;
    const char* inlineKey; // refused: a key in the settings file ends up in backups and repositories
    const char* env;
    std::string DeploymentSettings::*member;
    // Receives the variable's name or the key file's path, so that summary() can tell where a key
    // came from without showing it.
    std::string DeploymentSettings::*source;
};

const Secret secrets[] = {
    {"access_key_file", "access_key", "VESTRO_ACCESS_KEY", &DeploymentSettings::accessKey,
     &DeploymentSettings::accessKeySource},
    {"location_key_file", "location_key", "VESTRO_LOCATION_KEY", &DeploymentSettings::locationKey,
     &DeploymentSettings::locationKeySource},
};

// The desktop's answers to the app's permission requests: every permission is granted except these.
constexpr const char* kRefusedPermissions = "refused_permissions";

// The inline names of the secrets are not known here; checkKeys has a message of its own for
// those.
bool isKnownKey(std::string_view key) {
    if (key == kRefusedPermissions) return true;
    for (auto& a : addresses)
        if (key == a.key) return true;
    for (auto& s : secrets)
        if (key == s.fileKey) return true;
    return false;
}

class Problems {
  public:
    // The line break goes between entries only, and any() judges by the text, so a line has to
    // hold something to count as a problem.
    void add(std::string line) { text_ += (text_.empty() ? "" : "\n") + std::move(line); }
    bool any() const { return !text_.empty(); }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// The text under key in the file, nullopt if absent; a value of another kind is a problem.
std::optional<std::string> textSetting(const toml::table& table, const char* key, const std::string& where,
                                       Problems& problems) {
    // Absent and wrong kind both come back as nullopt, but only the second adds a problem. A
    // caller that must tell them apart looks in the table again, as readSecrets does.
    auto node = table.get(key);
    if (!node) return std::nullopt;
    if (!node->is_string()) {
        problems.add(where + ": \"" + key + "\" must be a text in double quotes");
        return std::nullopt;
    }
    return node->as_string()->get();
}

void checkAddress(const Address& a, const std::string& value, const std::string& origin, Problems& problems) {
    if (!a.isUrl) return;
    bool http = value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0;
    if (!http)
        problems.add(origin + " must be an http:// or https:// address, not \"" + value + "\"");
    else if (a.isBase && value.back() != '/')
        problems.add(origin + " must end with \"/\": \"" + value + "\"");
}

// Keys the file may not hold: an inline secret is refused, any other unknown key named.
void checkKeys(const toml::table& table, const std::string& where, Problems& problems) {
    for (auto&& [key, node] : table) {
        std::string_view name = key.str();
        // Keeps a refused inline key from being reported a second time as an unknown setting.
        bool isInlineSecret = false;
        for (auto& s : secrets) {
            if (name == s.inlineKey) {
                isInlineSecret = true;
                problems.add(where + ": \"" + s.inlineKey +
                             "\" is refused: keys are never written in the settings " + "file; set " + s.env +
                             " or name a file of mode 0600 in \"" + s.fileKey + "\"");
            }
        }
        if (!isInlineSecret && !isKnownKey(name))
            problems.add(where + ": unknown setting \"" + std::string(name) + "\"");
    }
}

// Each address from the environment, else from the file; checked.
void readAddresses(const toml::table& table, const std::string& where, const Environment& env,
                   DeploymentSettings& settings, Problems& problems) {
    for (auto& a : addresses) {
        // The file is read even if the variable is set, so a value of the wrong kind is reported
        // although it would not be used.
        auto fromFile = textSetting(table, a.key, where, problems);
        auto fromEnv = env(a.env);
        if (!fromEnv && !fromFile) {
            problems.add(where + ": missing setting \"" + a.key + "\" (or set " + a.env + ")");
            continue;
        }
        // Messages name the place the value was taken from, so the user knows whether to correct
        // the variable or the file.
        std::string origin = fromEnv ? std::string(a.env) : where + ": \"" + a.key + "\"";
        std::string value = fromEnv ? *fromEnv : *fromFile;
        if (value.empty())
            problems.add(origin + " is empty");
        else
            checkAddress(a, value, origin, problems);
        // Stored even if a check failed; the loader drops the whole object once there is a
        // problem.
        settings.*(a.member) = std::move(value);
    }
}

// Each key from the environment, else from the key file the settings name (relative to the settings file).
void readSecrets(const toml::table& table, const std::filesystem::path& file, const std::string& where,
                 const Environment& env, DeploymentSettings& settings, Problems& problems) {
    for (auto& s : secrets) {
        // The variable wins outright: the key file is then neither opened nor checked, and the
        // value is used as it stands, without trimming.
        if (auto fromEnv = env(s.env)) {
            settings.*(s.member) = *fromEnv;
            settings.*(s.source) = s.env;
            continue;
        }
        auto fileName = textSetting(table, s.fileKey, where, problems);
        if (!fileName) {
            // Only a key that is really absent needs this message; textSetting has already
            // reported one of the wrong kind.
            if (!table.get(s.fileKey))
                problems.add(where + ": no key for \"" + s.fileKey + "\": set " + s.env +
                             " or name a file of mode " + "0600 in \"" + s.fileKey + "\"");
            continue;
        }
        std::filesystem::path keyFile(*fileName);
        // Resolved against the settings file and not the working directory: "access.key" named in
        // /etc/vestro/player.toml means /etc/vestro/access.key. An absolute path is left alone.
        if (keyFile.is_relative() && !file.empty()) keyFile = file.parent_path() / keyFile;
        std::string error;
        std::string key = readKeyFile(keyFile, s.fileKey, error);
        // Success is judged by error, not by the key, so no source is recorded for a key that was
        // refused.
        if (!error.empty()) {
            problems.add(where + ": " + error);
            continue;
        }
        settings.*(s.member) = std::move(key);
        settings.*(s.source) = keyFile.string();
    }
}

// The permissions the desktop answers "refused" to: a list of names, none by default.
void readRefusedPermissions(const toml::table& table, const std::string& where, DeploymentSettings& settings,
                            Problems& problems) {
    if (auto node = table.get(kRefusedPermissions)) {
        auto* list = node->as_array();
        // is_homogeneous is false for an empty array, so the next line lets an empty list through
        // separately. The check also guarantees that as_string() in the loop is never null.
        bool texts = list && list->is_homogeneous(toml::node_type::string);
        if (list && (texts || list->empty())) {
            for (auto& name : *list) settings.refusedPermissions.push_back(name.as_string()->get());
        } else {
            problems.add(where + ": \"" + kRefusedPermissions + "\" must be a list of permission names in double quotes");
        }
    }
}

} // namespace

Environment processEnvironment() {
    return [](const std::string& name) -> std::optional<std::string> {
        const char* value = std::getenv(name.c_str());
        // A variable set to nothing counts as unset, so the file's value still applies.
        if (!value || !*value) return std::nullopt;
        return std::string(value);
    };
}

DeploymentSettingsLoad loadDeploymentSettings(const std::filesystem::path& file, const Environment& env) {
    // Stays empty when no path is given: the readers then find nothing in it, and whatever the
    // environment lacks is reported as missing.
    toml::table table;
    std::string where = file.empty() ? "no settings file" : "settings file " + file.string();
    if (!file.empty()) {
        std::error_code ec;
        // The error_code form answers false when the path can't be examined, where the other form
        // would throw.
        if (!std::filesystem::is_regular_file(file, ec)) return {std::nullopt, where + " does not exist"};
        try {
            table = toml::parse_file(file.string());
        } catch (const toml::parse_error& e) {
            // Gives file, line and column in the usual form, such as "settings file
            // player.toml:3:5: ...".
            return {std::nullopt, where + ":" + std::to_string(e.source().begin.line) + ":" +
                                      std::to_string(e.source().begin.column) + ": " +
                                      std::string(e.description())};
        }
    }

    Problems problems;
    checkKeys(table, where, problems);
    DeploymentSettings settings;
    readAddresses(table, where, env, settings, problems);
    readSecrets(table, file, where, env, settings, problems);
    readRefusedPermissions(table, where, settings, problems);
    if (problems.any()) return {std::nullopt, problems.text()};
    return {std::move(settings), {}};
}

std::vector<std::string> DeploymentSettings::summary() const {
    // Names are joined with commas; an empty result is shown as "none", so the log line is never
    // left blank.
    std::string refused;
    for (auto& name : refusedPermissions) refused += (refused.empty() ? "" : ", ") + name;
    return {
        "catalogue: " + catalogueUrl,
        "signed-URL service: " + signedUrlService + " (access key from " + accessKeySource + ")",
        "connectivity probe: " + probeUrl + " (marker \"" + probeMarker + "\")",
        "location service: " + locationUrl + " (key from " + locationKeySource + ")",
        "permissions refused: " + (refused.empty() ? std::string("none") : refused),
    };
}

} // namespace vestro
