/*
 * Loads deployment settings from files written on the spot and from a made-up environment, then
 * checks the values or the wording of the refusal. envOf stands in for the process's variables, so
 * nothing set on the machine leaks in, and writeFile gives files the exact modes on which the
 * acceptance of key files depends. The tests build their settings on addressLines, adding or
 * replacing single lines. Throughout, a key's text may appear in the loaded settings but not in an
 * error or a summary.
 */
#include "app/settings/deployment_settings.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;
using vestro::loadDeploymentSettings;
using vestro::testing::TempFolder;

// The two keys differ and are long enough that finding one in a message can't be a coincidence.
constexpr const char* accessKey = "_k9D0e7z9z8p4d1j5k2w3s4c8o5w9z8r7";
constexpr const char* locationKey = "0123456789abcdef0123456789abcdef";

// The returned function owns its copy of the map, so it may outlive the argument. A name not in
// the map gives nullopt, which is different from a variable set to an empty text.
vestro::Environment envOf(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

// The temporary stream is closed at the end of its statement, so the text is on disk before chmod,
// which sets the mode regardless of the umask. A failed ASSERT here leaves only this function; the
// calling test goes on.
void writeFile(const fs::path& path, const std::string& text, mode_t mode) {
    std::ofstream(path) << text;
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

// Every address setting but no key, so a test adds only what it is about. catalogue_url has to
// stay the first line: some cases below replace it by cutting the text at the first line end.
const std::string addressLines = R"(catalogue_url = "http://127.0.0.1:8080/"
signed_url_service = "http://127.0.0.1:8080/api/v2/getFileSignedUrl"
probe_url = "http://127.0.0.1:8080/"
probe_marker = "http://schema.org/WebPage"
location_url = "http://127.0.0.1:8080/"
)";

class DeploymentSettingsTest : public ::testing::Test {
  protected:
    // tmp comes first because settingsFile is built from its path. Every test gets a new fixture
    // and with it an empty folder.
    TempFolder tmp{"deploy"};
    fs::path settingsFile = tmp.path() / "vestro.toml";
};

TEST_F(DeploymentSettingsTest, AddressesFromTheFileAndKeysFromPrivateFiles) {
    fs::create_directories(tmp.path() / "keys");
    // The two files differ on purpose: one ends in a newline, has mode 0600 and is named by a
    // relative path; the other has no newline, is read-only at 0400 and is named by an absolute
    // path. Both forms must work.
    writeFile(tmp.path() / "keys/access", std::string(accessKey) + "\n", 0600);
    writeFile(tmp.path() / "keys/location", locationKey, 0400);
    writeFile(settingsFile,
              addressLines + "access_key_file = \"keys/access\"\nlocation_key_file = \"" +
                  (tmp.path() / "keys/location").string() + "\"\n",
              0644);

    auto loaded = loadDeploymentSettings(settingsFile, envOf({}));
    ASSERT_TRUE(loaded) << loaded.error;
    const auto& s = *loaded.settings;
    EXPECT_EQ(s.catalogueUrl, "http://127.0.0.1:8080/");
    EXPECT_EQ(s.signedUrlService, "http://127.0.0.1:8080/api/v2/getFileSignedUrl");
    EXPECT_EQ(s.probeUrl, "http://127.0.0.1:8080/");
    EXPECT_EQ(s.probeMarker, "http://schema.org/WebPage");
    EXPECT_EQ(s.locationUrl, "http://127.0.0.1:8080/");
    EXPECT_EQ(s.accessKey, accessKey) << "the line end is not part of the key";
    EXPECT_EQ(s.locationKey, locationKey);
    EXPECT_EQ(s.accessKeySource, (tmp.path() / "keys/access").string()) << "relative to the settings file";

    // The summary is meant to be shown, so neither key may appear in any of its lines.
    for (auto& line : s.summary()) {
        EXPECT_EQ(line.find(accessKey), std::string::npos) << line;
        EXPECT_EQ(line.find(locationKey), std::string::npos) << line;
    }
}

TEST_F(DeploymentSettingsTest, TheEnvironmentWinsOverTheFile) {
    // The key file is open to others, but it is never read when the variable is set.
    writeFile(tmp.path() / "access", "from the file", 0644);
    writeFile(settingsFile, addressLines + "access_key_file = \"access\"\n", 0644);
    // Every variable differs from the value in the file, so each comparison below shows which of
    // the two sources won.
    auto loaded =
        loadDeploymentSettings(settingsFile, envOf({{"VESTRO_ACCESS_KEY", accessKey},
                                                    {"VESTRO_LOCATION_KEY", locationKey},
                                                    {"VESTRO_CATALOGUE_URL", "http://10.0.0.2/shop/"},
                                                    {"VESTRO_SIGNED_URL_SERVICE", "https://sign.test/x"},
                                                    {"VESTRO_PROBE_URL", "http://probe.test/"},
                                                    {"VESTRO_PROBE_MARKER", "marker"},
                                                    {"VESTRO_LOCATION_URL", "http://where.test/"}}));
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.settings->catalogueUrl, "http://10.0.0.2/shop/");
    EXPECT_EQ(loaded.settings->signedUrlService, "https://sign.test/x");
    EXPECT_EQ(loaded.settings->probeUrl, "http://probe.test/");
    EXPECT_EQ(loaded.settings->probeMarker, "marker");
    EXPECT_EQ(loaded.settings->locationUrl, "http://where.test/");
    EXPECT_EQ(loaded.settings->accessKey, accessKey);
    // The source is the variable's name here, where a key read from a file gives the file's path.
    EXPECT_EQ(loaded.settings->accessKeySource, "VESTRO_ACCESS_KEY");
}

TEST_F(DeploymentSettingsTest, WithoutAFileEverythingComesFromTheEnvironment) {
    // The empty first argument means that there is no settings file; the five addresses and both
    // keys must then all come from variables.
    auto loaded = loadDeploymentSettings({}, envOf({{"VESTRO_ACCESS_KEY", accessKey},
                                                    {"VESTRO_LOCATION_KEY", locationKey},
                                                    {"VESTRO_CATALOGUE_URL", "http://127.0.0.1:1/"},
                                                    {"VESTRO_SIGNED_URL_SERVICE", "http://127.0.0.1:1/s"},
                                                    {"VESTRO_PROBE_URL", "http://127.0.0.1:1/"},
                                                    {"VESTRO_PROBE_MARKER", "m"},
                                                    {"VESTRO_LOCATION_URL", "http://127.0.0.1:1/"}}));
    ASSERT_TRUE(loaded) << loaded.error;
    EXPECT_EQ(loaded.settings->locationKey, locationKey);
}

TEST_F(DeploymentSettingsTest, RefusalsNameTheKeyAndNeverTheSecret) {
    // Supplies both keys to the cases about addresses and syntax, so that a missing key doesn't
    // add to their errors. The cases about key files set only the other key, since a variable
    // would keep the file from being read.
    const std::map<std::string, std::string> keysInEnv = {{"VESTRO_ACCESS_KEY", accessKey},
                                                          {"VESTRO_LOCATION_KEY", locationKey}};
    struct Case {
        const char* name;
        std::string toml;
        std::map<std::string, std::string> env;
        // Left empty, no file is written at all. A text of line ends alone does write one, which
        // must count as an empty key.
        std::string keyFileText; // written to "key" in the settings folder when not empty
        mode_t keyFileMode;
        std::string expected; // part of the error
    };
    const Case cases[] = {
        {"access key inline", addressLines + "access_key = \"" + accessKey + "\"\n", keysInEnv, "", 0,
         "\"access_key\" is refused: keys are never written in the settings file; set VESTRO_ACCESS_KEY"},
        {"location key inline", addressLines + "location_key = \"" + locationKey + "\"\n", keysInEnv, "", 0,
         "\"location_key\" is refused"},
        {"key file readable by others",
         addressLines + "access_key_file = \"key\"\n",
         {{"VESTRO_LOCATION_KEY", locationKey}},
         accessKey,
         0644,
         "(access_key_file) has mode 0644: group or others may read it; run chmod 600"},
        {"key file readable by the group",
         addressLines + "location_key_file = \"key\"\n",
         {{"VESTRO_ACCESS_KEY", accessKey}},
         locationKey,
         0640,
         "(location_key_file) has mode 0640"},
        {"key file missing",
         addressLines + "access_key_file = \"absent\"\n",
         {{"VESTRO_LOCATION_KEY", locationKey}},
         "",
         0,
         "(access_key_file) does not exist"},
        {"key file empty",
         addressLines + "access_key_file = \"key\"\n",
         {{"VESTRO_LOCATION_KEY", locationKey}},
         "\n\n",
         0600,
         "(access_key_file) is empty"},
        {"no access key anywhere",
         addressLines,
         {{"VESTRO_LOCATION_KEY", locationKey}},
         "",
         0,
         "no key for \"access_key_file\": set VESTRO_ACCESS_KEY or name a file of mode 0600"},
        {"no location key anywhere",
         addressLines,
         {{"VESTRO_ACCESS_KEY", accessKey}},
         "",
         0,
         "no key for \"location_key_file\": set VESTRO_LOCATION_KEY"},
        {"missing address", "probe_url = \"http://127.0.0.1/\"\n", keysInEnv, "", 0,
         "missing setting \"catalogue_url\" (or set VESTRO_CATALOGUE_URL)"},
        {"base address without slash",
         "catalogue_url = \"http://127.0.0.1:8080\"\n" + addressLines.substr(addressLines.find('\n') + 1),
         keysInEnv, "", 0, "\"catalogue_url\" must end with \"/\""},
        {"not http", addressLines,
         [&] {
             // keysInEnv is const and shared by the other cases, so this one changes a copy. The
             // file's own probe_url is valid; the fault can only come from the variable.
             auto env = keysInEnv;
             env["VESTRO_PROBE_URL"] = "ftp://127.0.0.1/";
             return env;
         }(),
         "", 0, "VESTRO_PROBE_URL must be an http:// or https:// address, not \"ftp://127.0.0.1/\""},
        {"not a text", "catalogue_url = 8080\n" + addressLines.substr(addressLines.find('\n') + 1), keysInEnv,
         "", 0, "\"catalogue_url\" must be a text in double quotes"},
        {"unknown setting", addressLines + "catalog_url = \"http://127.0.0.1/\"\n", keysInEnv, "", 0,
         "unknown setting \"catalog_url\""},
        {"malformed file", "catalogue_url = \"http://127.0.0.1/\n", keysInEnv, "", 0, ".toml:1:"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so that a key file from an earlier one can't be picked up.
        TempFolder dir("deploy");
        auto file = dir.path() / "vestro.toml";
        writeFile(file, c.toml, 0644);
        if (!c.keyFileText.empty()) writeFile(dir.path() / "key", c.keyFileText, c.keyFileMode);

        auto loaded = loadDeploymentSettings(file, envOf(c.env));
        // A failure here ends the whole test, because there would be no error text to look at; the
        // checks after it let the remaining cases run.
        ASSERT_FALSE(loaded);
        // Only a part is compared, since the error may list other problems too: the "missing
        // address" case lacks several addresses.
        EXPECT_NE(loaded.error.find(c.expected), std::string::npos) << loaded.error;
        // A fault in a variable is named by the variable; any other names the settings file.
        if (c.expected.rfind("VESTRO_", 0) != 0) {
            // Of the cases above, only "not http" expects a text starting with a variable's name
            // and skips this check.
            EXPECT_NE(loaded.error.find(file.string()), std::string::npos)
                << "names the file: " << loaded.error;
        }
        // Checked in every case, above all for the inline keys, where the refused line itself
        // contains the secret.
        EXPECT_EQ(loaded.error.find(accessKey), std::string::npos) << loaded.error;
        EXPECT_EQ(loaded.error.find(locationKey), std::string::npos) << loaded.error;
    }
}

TEST_F(DeploymentSettingsTest, EveryProblemIsListedAtOnce) {
    // One setting is good, four addresses and the location key are missing, and the access key is
    // written inline. A loader that stopped at the first problem would name only one of the six.
    writeFile(settingsFile, "probe_marker = \"m\"\naccess_key = \"x\"\n", 0644);
    auto loaded = loadDeploymentSettings(settingsFile, envOf({}));
    ASSERT_FALSE(loaded);
    for (auto key : {"\"catalogue_url\"", "\"signed_url_service\"", "\"probe_url\"", "\"location_url\"",
                     "\"access_key\" is refused", "\"location_key_file\""})
        EXPECT_NE(loaded.error.find(key), std::string::npos) << key << " in:\n" << loaded.error;
    // probe_marker is the one valid setting, so it must not be among the problems.
    EXPECT_EQ(loaded.error.find("\"probe_marker\""), std::string::npos) << loaded.error;
}

TEST_F(DeploymentSettingsTest, AMissingSettingsFileIsNamed) {
    auto loaded = loadDeploymentSettings(tmp.path() / "absent.toml", envOf({}));
    ASSERT_FALSE(loaded);
    // The whole text is compared: although the environment is empty too, the missing keys and
    // addresses are not added to the message.
    EXPECT_EQ(loaded.error, "settings file " + (tmp.path() / "absent.toml").string() + " does not exist");
}

TEST(DeploymentSettingsExample, TheExampleFileIsValidAndPointsAtLoopback) {
    // Both keys come from variables, so the result doesn't depend on a key file being present on
    // the machine.
    auto loaded = loadDeploymentSettings(
        fs::path(VESTRO_SOURCE_DIR) / "app/settings/vestro.example.toml",
        envOf({{"VESTRO_ACCESS_KEY", accessKey}, {"VESTRO_LOCATION_KEY", locationKey}}));
    ASSERT_TRUE(loaded) << loaded.error;
    for (auto* url : {&loaded.settings->catalogueUrl, &loaded.settings->signedUrlService,
                      &loaded.settings->probeUrl, &loaded.settings->locationUrl})
        EXPECT_EQ(url->rfind("http://127.0.0.1:", 0), 0u) << *url;
    EXPECT_FALSE(loaded.settings->probeMarker.empty());
}

} // namespace

TEST_F(DeploymentSettingsTest, RefusedPermissionsAreAListOfNames) {
    // Used for every load below; the keys are in place, so only the permissions line can make a
    // load fail.
    auto env = envOf({{"VESTRO_ACCESS_KEY", accessKey}, {"VESTRO_LOCATION_KEY", locationKey}});
    writeFile(settingsFile, addressLines, 0644);
    auto none = loadDeploymentSettings(settingsFile, env);
    ASSERT_TRUE(none) << none.error;
    // Leaving the setting out is no error and gives an empty list.
    EXPECT_TRUE(none.settings->refusedPermissions.empty()) << "everything granted by default";

    writeFile(settingsFile,
              addressLines + "refused_permissions = [\"android.permission.RECORD_AUDIO\", \"android.permission.CAMERA\"]\n",
              0644);
    auto two = loadDeploymentSettings(settingsFile, env);
    ASSERT_TRUE(two) << two.error;
    // Comparing whole vectors also fixes the order, which is that of the file.
    EXPECT_EQ(two.settings->refusedPermissions,
              (std::vector<std::string>{"android.permission.RECORD_AUDIO", "android.permission.CAMERA"}));

    // One bad value is a single text instead of a list, the other a list whose items aren't texts.
    // Both must give the same message, so a lone name isn't quietly taken as a list of one.
    for (const char* bad : {"refused_permissions = \"android.permission.CAMERA\"\n", "refused_permissions = [1, 2]\n"}) {
        // Opening the file for writing empties it first, so nothing of the earlier settings
        // remains.
        writeFile(settingsFile, addressLines + bad, 0644);
        auto refused = loadDeploymentSettings(settingsFile, env);
        EXPECT_FALSE(refused) << bad;
        EXPECT_NE(refused.error.find("\"refused_permissions\" must be a list"), std::string::npos) << refused.error;
    }
}
