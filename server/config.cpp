/*
 * Loads a TOML settings file over a ServerConfig and checks the finished settings. loadConfigFile
 * parses the file, refuses unknown keys, then passes the plain values through a Reader, which
 * checks type and range and leaves the target alone when a key is absent, so defaults survive.
 * Database and store settings have helpers of their own because some of their keys depend on one
 * another. validateConfig looks only at the finished struct, whatever source a value came from.
 * Bad settings end as ConfigError in both.
 */
#include "server/config.h"

#include "server/probe_page.h"

#include <nlohmann/json.hpp>
#include <toml++/toml.h>

namespace backend {
namespace {

// Holds references, so the table and the path must outlive it; in loadConfigFile both do.
class Reader {
  public:
    Reader(const toml::table& table, const std::filesystem::path& file) : table_(table), file_(file) {}

    void text(const char* key, std::string& out) const {
        if (auto node = table_.get(key)) {
            if (!node->is_string()) fail(key, "must be a text");
            out = node->as_string()->get();
        }
    }

    // An empty text counts as absent and keeps the current path. A relative one is joined to the
    // settings file's folder, not the working directory: "keys/a" in /etc/shop/server.toml becomes
    // /etc/shop/keys/a.
    void path(const char* key, std::filesystem::path& out) const {
        std::string value;
        text(key, value);
        if (value.empty()) return;
        std::filesystem::path p(value);
        out = p.is_absolute() ? p : file_.parent_path() / p;
    }

    // The range is checked on the long long before the cast, so 70000 for a port limited to 65535
    // is refused, not cut. The caller's bounds must fit Int, because the cast itself checks
    // nothing.
    template <typename Int> void integer(const char* key, Int& out, long long low, long long high) const {
        if (auto node = table_.get(key)) {
            if (!node->is_integer()) fail(key, "must be a whole number");
            long long value = node->as_integer()->get();
            if (value < low || value > high)
                fail(key, "must be from " + std::to_string(low) + " to " + std::to_string(high));
            out = static_cast<Int>(value);
        }
    }

    // Starts from the current value so that an absent key writes the same number back. Only a
    // value from the file meets the bounds.
    void millis(const char* key, std::chrono::milliseconds& out, long long low, long long high) const {
        long long value = out.count();
        integer(key, value, low, high);
        out = std::chrono::milliseconds(value);
    }

    // A list in the file replaces the one in `out` instead of adding to it, so an empty list
    // clears it.
    void texts(const char* key, std::vector<std::string>& out) const {
        auto node = table_.get(key);
        if (!node) return;
        auto* array = node->as_array();
        if (!array) fail(key, "must be a list of texts");
        out.clear();
        for (auto&& entry : *array) {
            if (!entry.is_string()) fail(key, "must be a list of texts");
            out.push_back(entry.as_string()->get());
        }
    }

    // Has to throw: callers such as texts() go on to use the pointer they just tested, with no
    // return after fail().
    [[noreturn]] void fail(const std::string& key, const std::string& what) const {
        throw ConfigError(file_.string() + ": \"" + key + "\" " + what);
    }

  private:
    const toml::table& table_;
    const std::filesystem::path& file_;
};

// Takes flat tables only: a float, a date, a list or a nested table ends in ConfigError. `where`
// is put before the message so that the user can tell which table it was in.
nlohmann::json toJson(const toml::table& table, const std::string& where) {
    nlohmann::json json = nlohmann::json::object();
    for (auto&& [key, node] : table) {
        std::string name(key.str());
        if (node.is_integer())
            json[name] = node.as_integer()->get();
        else if (node.is_boolean())
            json[name] = node.as_boolean()->get();
        else if (node.is_string())
            json[name] = node.as_string()->get();
        else
            throw ConfigError(where + ": \"" + name + "\" must be a number, true/false or a text");
    }
    return json;
}

// A new setting needs its name here as well as a read call; without it loadConfigFile refuses the
// key as unknown before reading anything.
const char* knownKeys[] = {"data",
                           "host",
                           "port",
                           "public_url",
                           "access_key_file",
                           "location_key_file",
                           "signing_secret_file",
                           "signing_key_id",
                           "region",
                           "url_expiry_minutes",
                           "probe_path",
                           "probe_marker",
                           "location_country",
                           "owner_name",
                           "owner_id",
                           "rate_limit_bytes_per_second",
                           "request_timeout_ms",
                           "write_timeout_ms",
                           "keep_alive_timeout_ms",
                           "max_connections_per_client",
                           "stop_timeout_ms",
                           "trusted_proxies",
                           "content_store",
                           "s3_endpoint",
                           "s3_bucket",
                           "s3_region",
                           "s3_access_key_id",
                           "s3_secret_key_file",
                           "database",
                           "database_file",
                           "database_connection",
                           "database_pool_size",
                           "database_timeout_ms",
                           "fault"};

void readDatabase(const Reader& read, DatabaseConfig& database) {
    std::string kind;
    read.text("database", kind);
    if (kind == "sqlite")
        database.kind = DatabaseConfig::Kind::Sqlite;
    else if (kind == "postgresql")
        database.kind = DatabaseConfig::Kind::Postgresql;
    else if (!kind.empty())
        read.fail("database", "must be \"sqlite\" or \"postgresql\"");
    read.path("database_file", database.file);
    read.text("database_connection", database.connection);
    read.integer("database_pool_size", database.poolSize, 1, 256);
    read.millis("database_timeout_ms", database.timeout, 50, 60000);
    // Tested after both keys are read and on the resulting kind, so a kind already set in
    // `database` counts even when the file names none.
    if (database.kind == DatabaseConfig::Kind::Postgresql && database.connection.empty())
        read.fail("database_connection", "must be given for \"postgresql\" (for example \"host=... dbname=...\")");
}

void readStore(const Reader& read, ObjectStoreConfig& store) {
    std::string kind;
    read.text("content_store", kind);
    if (kind == "s3")
        store.s3 = true;
    else if (!kind.empty() && kind != "folder")
        read.fail("content_store", "must be \"folder\" or \"s3\"");
    read.text("s3_endpoint", store.endpoint);
    read.text("s3_bucket", store.bucket);
    read.text("s3_region", store.region);
    read.text("s3_access_key_id", store.accessKeyId);
    read.path("s3_secret_key_file", store.secretKeyFile);
    // The keys above are read in both modes, so a wrong type is reported even for "folder"; what
    // follows is demanded only when the bucket is in use.
    if (!store.s3) return;
    if (store.endpoint.rfind("http://", 0) != 0 && store.endpoint.rfind("https://", 0) != 0)
        read.fail("s3_endpoint", "must start with http:// or https:// for content_store \"s3\"");
    if (store.bucket.empty() || store.bucket.find_first_of("/ ") != std::string::npos)
        read.fail("s3_bucket", "must be a bucket name without '/' or spaces");
    if (store.accessKeyId.empty()) read.fail("s3_access_key_id", "must be given for content_store \"s3\"");
}

} // namespace

// What is left of the page's first 80 bytes after the fixed prefix: a prefix of 30 would leave 50.
// The prefix must not exceed 80, since the unsigned subtraction would wrap to a huge length.
std::size_t maxProbeMarkerLength() {
    return 80 - probePagePrefix().size();
}

void loadConfigFile(const std::filesystem::path& file, ServerConfig& config) {
    toml::table table;
    try {
        table = toml::parse_file(file.string());
    } catch (const toml::parse_error& error) {
        throw ConfigError(file.string() + ":" + std::to_string(error.source().begin.line) + ": " +
                          std::string(error.description()));
    }
    // Runs before any setting is read, so a misspelt key is reported by name while `config` is
    // still untouched.
    for (auto&& [key, node] : table) {
        bool known = false;
        for (const char* name : knownKeys)
            known = known || key.str() == name;
        if (!known) throw ConfigError(file.string() + ": unknown key \"" + std::string(key.str()) + "\"");
    }
    Reader read(table, file);
    read.path("data", config.dataDir);
    read.text("host", config.host);
    read.integer("port", config.port, 0, 65535);
    read.text("public_url", config.publicUrl);
    read.path("access_key_file", config.accessKeyFile);
    read.path("location_key_file", config.locationKeyFile);
    read.path("signing_secret_file", config.signingSecretFile);
    read.text("signing_key_id", config.signingKeyId);
    read.text("region", config.region);
    read.integer("url_expiry_minutes", config.urlExpiryMinutes, 1, 7 * 24 * 60);
    read.text("probe_path", config.probePath);
    read.text("probe_marker", config.probeMarker);
    read.text("location_country", config.locationCountry);
    read.text("owner_name", config.ownerName);
    read.text("owner_id", config.ownerId);
    // 1LL << 40 is 1099511627776; the LL is needed because shifting a 32-bit int by 40 is
    // undefined.
    read.integer("rate_limit_bytes_per_second", config.rateLimitBytesPerSecond, 0, 1LL << 40);
    read.millis("request_timeout_ms", config.limits.requestTimeout, 100, 600000);
    read.millis("write_timeout_ms", config.limits.writeTimeout, 100, 600000);
    read.millis("keep_alive_timeout_ms", config.limits.keepAliveTimeout, 100, 600000);
    read.integer("max_connections_per_client", config.limits.connectionsPerClient, 1, 1000);
    read.millis("stop_timeout_ms", config.limits.stopTimeout, 0, 600000);
    read.texts("trusted_proxies", config.trustedProxies);
    try {
        // Built only for its constructor, which throws on an entry it can't take; the object is
        // dropped, and the error is reworded to name the file and the key.
        TrustedProxies check(config.trustedProxies);
    } catch (const std::invalid_argument& error) {
        read.fail("trusted_proxies", std::string("holds ") + error.what());
    }
    readDatabase(read, config.database);
    readStore(read, config.store);

    if (auto faults = table.get("fault")) {
        if (!faults->is_array_of_tables()) read.fail("fault", "must be a list of tables ([[fault]])");
        std::size_t index = 0;
        for (auto&& entry : *faults->as_array()) {
            std::string where = file.string() + ": fault " + std::to_string(index++);
            // as_table() can't be null here, as the test above let through nothing but tables.
            // Entries are counted from 0, so the first is reported as "fault 0", and they are
            // added to any rules already in `config`.
            config.faults.push_back(faultFromJson(toJson(*entry.as_table(), where), where));
        }
    }
}

// Repeats the loader's port and expiry limits because a value may have reached `config` without
// passing through the file. It stops at the first failure, so one run names one key.
void validateConfig(const ServerConfig& config) {
    auto fail = [](const std::string& key, const std::string& what) {
        throw ConfigError("setting \"" + key + "\" " + what);
    };
    if (config.dataDir.empty()) fail("data", "is missing: give --data DIR");
    if (!std::filesystem::is_directory(config.dataDir))
        fail("data", "names " + config.dataDir.string() + ", which is not a folder");
    if (config.port < 0 || config.port > 65535) fail("port", "must be from 0 to 65535");
    if (!config.publicUrl.empty() &&
        (config.publicUrl.rfind("http://", 0) != 0 && config.publicUrl.rfind("https://", 0) != 0))
        fail("public_url", "must start with http:// or https://");
    if (!config.publicUrl.empty() && config.publicUrl.back() != '/')
        fail("public_url", "must end with \"/\"");
    if (config.urlExpiryMinutes < 1 || config.urlExpiryMinutes > 7 * 24 * 60)
        fail("url_expiry_minutes", "must be from 1 to 10080 (a week)");
    if (config.signingKeyId.empty() || config.signingKeyId.find_first_of("/ &") != std::string::npos)
        fail("signing_key_id", "must be a non-empty id without '/', '&' or spaces");
    if (config.region.empty() || config.region.find_first_of("/ ") != std::string::npos)
        fail("region", "must be a non-empty name without '/' or spaces");
    if (config.probePath.empty() || config.probePath.front() != '/')
        fail("probe_path", "must start with \"/\"");
    // size() counts bytes, so a marker with non-ASCII letters reaches the limit sooner: "é" takes
    // two in UTF-8.
    if (config.probeMarker.empty() || config.probeMarker.size() > maxProbeMarkerLength())
        fail("probe_marker", "must be 1 to " + std::to_string(maxProbeMarkerLength()) +
                                 " characters so the page carries it within its first 80");
    if (config.probeMarker.find_first_of("\"<>&") != std::string::npos)
        fail("probe_marker", "must not contain '\"', '<', '>' or '&'");
}

} // namespace backend
