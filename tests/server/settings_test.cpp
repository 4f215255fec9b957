// Settings file, secrets and the probe page's marker limit.

#include "server/config.h"
#include "server/probe_page.h"
#include "server/secrets.h"

#include "tests/support/backend_process.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace backend {
namespace {

using test::TempDir;
namespace fs = std::filesystem;

constexpr auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;

class EnvVar {
  public:
    EnvVar(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~EnvVar() { unsetenv(name_); }

  private:
    const char* name_;
};

std::string errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST(Secrets, EnvironmentFirstThenAnOwnerOnlyFile) {
    TempDir dir;
    auto file = dir.write("key", "_secret-from-file\r\n");
    fs::permissions(file, ownerOnly);
    unsetenv("VESTRO_TEST_SECRET");
    EXPECT_EQ(readSecret("VESTRO_TEST_SECRET", file), "_secret-from-file");
    EXPECT_EQ(readSecret("VESTRO_TEST_SECRET", ""), std::nullopt);
    {
        EnvVar env("VESTRO_TEST_SECRET", "_from-env");
        EXPECT_EQ(readSecret("VESTRO_TEST_SECRET", file), "_from-env");
    }
    EnvVar empty("VESTRO_TEST_SECRET", "");
    EXPECT_EQ(readSecret("VESTRO_TEST_SECRET", file), "_secret-from-file");
}

TEST(Secrets, UnsafeMissingOrEmptyFilesAreRefusedByName) {
    TempDir dir;
    unsetenv("VESTRO_TEST_SECRET");
    const std::tuple<const char*, std::string, fs::perms, std::string> cases[] = {
        {"group.key", "_k", ownerOnly | fs::perms::group_read, "mode 0640"},
        {"world.key", "_k", ownerOnly | fs::perms::others_read, "chmod 600"},
        {"groupwrite.key", "_k", ownerOnly | fs::perms::group_write, "mode 0620"},
        {"empty.key", "\n", ownerOnly, "is empty"},
    };
    for (const auto& [name, content, perms, expected] : cases) {
        auto file = dir.write(name, content);
        fs::permissions(file, perms);
        std::string message = errorOf([&] { readSecret("VESTRO_TEST_SECRET", file); });
        EXPECT_NE(message.find(file.string()), std::string::npos) << message;
        EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
    std::string missing = errorOf([&] { readSecret("VESTRO_TEST_SECRET", dir.path() / "nope.key"); });
    EXPECT_NE(missing.find("nope.key"), std::string::npos) << missing;
}

TEST(Config, ReadsEveryKeyAndResolvesFilesBesideTheSettingsFile) {
    TempDir dir;
    auto file = dir.write("conf/backend.toml", R"(
data = "demo"
host = "127.0.0.2"
port = 8123
public_url = "http://cdn.example/"
access_key_file = "access.key"
location_key_file = "/abs/location.key"
signing_secret_file = "signing.key"
signing_key_id = "KEYID"
region = "eu-west-1"
url_expiry_minutes = 30
probe_path = "/p.html"
probe_marker = "schema.org/Thing"
location_country = "Turkey"
owner_name = "me"
owner_id = "42"
rate_limit_bytes_per_second = 1000

[[fault]]
path = "/api/*"
latency_ms = 100
times = 2
)");
    ServerConfig config;
    loadConfigFile(file, config);
    EXPECT_EQ(config.dataDir, dir.path() / "conf/demo");
    EXPECT_EQ(config.host, "127.0.0.2");
    EXPECT_EQ(config.port, 8123);
    EXPECT_EQ(config.publicUrl, "http://cdn.example/");
    EXPECT_EQ(config.accessKeyFile, dir.path() / "conf/access.key");
    EXPECT_EQ(config.locationKeyFile, "/abs/location.key");
    EXPECT_EQ(config.signingSecretFile, dir.path() / "conf/signing.key");
    EXPECT_EQ(config.signingKeyId, "KEYID");
    EXPECT_EQ(config.region, "eu-west-1");
    EXPECT_EQ(config.urlExpiryMinutes, 30);
    EXPECT_EQ(config.probePath, "/p.html");
    EXPECT_EQ(config.probeMarker, "schema.org/Thing");
    EXPECT_EQ(config.locationCountry, "Turkey");
    EXPECT_EQ(config.ownerName, "me");
    EXPECT_EQ(config.ownerId, "42");
    EXPECT_EQ(config.rateLimitBytesPerSecond, 1000u);
    ASSERT_EQ(config.faults.size(), 1u);
    EXPECT_EQ(config.faults[0].path, "/api/*");
    EXPECT_EQ(config.faults[0].latencyMs, 100);
    EXPECT_EQ(config.faults[0].times, 2);
}

TEST(Config, BadFilesNameTheKey) {
    TempDir dir;
    const std::pair<const char*, std::string> cases[] = {
        {"port = \"80\"\n", "\"port\" must be a whole number"},
        {"port = 70000\n", "\"port\" must be from 0 to 65535"},
        {"colour = 1\n", "unknown key \"colour\""},
        {"url_expiry_minutes = 20000\n", "url_expiry_minutes"},
        {"[[fault]]\npath = \"/x\"\n", "fault 0: the fault does nothing"},
        {"[[fault]]\npath = \"/x\"\nstatus = 99\n", "\"status\" must be"},
        {"[[fault]]\npath = \"/x\"\ndrop = 1\n", "\"drop\" must be true or false"},
        {"fault = 3\n", "\"fault\" must be a list of tables"},
        {"port = = 3\n", "backend.toml:1:"},
    };
    for (const auto& [content, expected] : cases) {
        auto file = dir.write("backend.toml", content);
        ServerConfig config;
        std::string message = errorOf([&] { loadConfigFile(file, config); });
        EXPECT_NE(message.find("backend.toml"), std::string::npos) << message;
        EXPECT_NE(message.find(expected), std::string::npos) << content << " → " << message;
    }
}

TEST(Config, ValidationNamesTheSetting) {
    TempDir dir;
    auto valid = [&] {
        ServerConfig c;
        c.dataDir = dir.path();
        return c;
    };
    EXPECT_EQ(errorOf([&] { validateConfig(valid()); }), "");
    const std::pair<std::function<void(ServerConfig&)>, std::string> cases[] = {
        {[](ServerConfig& c) { c.dataDir.clear(); }, "\"data\""},
        {[&](ServerConfig& c) { c.dataDir = dir.path() / "missing"; }, "\"data\""},
        {[](ServerConfig& c) { c.publicUrl = "ftp://x/"; }, "\"public_url\""},
        {[](ServerConfig& c) { c.publicUrl = "http://x"; }, "\"public_url\" must end"},
        {[](ServerConfig& c) { c.probePath = "probe"; }, "\"probe_path\""},
        {[](ServerConfig& c) { c.probeMarker = ""; }, "\"probe_marker\""},
        {[](ServerConfig& c) { c.probeMarker = std::string(maxProbeMarkerLength() + 1, 'm'); },
         "\"probe_marker\""},
        {[](ServerConfig& c) { c.probeMarker = "a\"b"; }, "\"probe_marker\""},
        {[](ServerConfig& c) { c.signingKeyId = "a/b"; }, "\"signing_key_id\""},
    };
    for (const auto& [change, expected] : cases) {
        ServerConfig c = valid();
        change(c);
        std::string message = errorOf([&] { validateConfig(c); });
        EXPECT_NE(message.find(expected), std::string::npos) << message;
    }
}

TEST(ProbePageText, TheLongestAllowedMarkerStillEndsWithinTheFirst80Characters) {
    std::string marker(maxProbeMarkerLength(), 'm');
    marker.back() = 'Z';
    std::string page = probePage(marker);
    EXPECT_EQ(page.substr(0, 80).find(marker), probePagePrefix().size());
    EXPECT_EQ(page.rfind("<!doctype html>", 0), 0u);
}

} // namespace
} // namespace backend
