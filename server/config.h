#pragma once
// The back end's settings: defaults, a TOML settings file, then the command line.

#include "server/connection_limits.h"
#include "server/faults.h"
#include "server/trusted_proxies.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace backend {

/// A settings file or value that can't be used; the message names the file and the key.
class ConfigError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Where the catalogue is kept. The secret of a PostgreSQL login comes the way libpq takes it
/// (PGPASSWORD, PGPASSFILE / ~/.pgpass), never from this file.
struct DatabaseConfig {
    enum class Kind { Sqlite, Postgresql };
    Kind kind = Kind::Sqlite;
    std::filesystem::path file; ///< SQLite; empty: catalogue.sqlite in the data folder
    std::string connection;     ///< PostgreSQL: libpq's "host=... port=... dbname=... user=..."
    std::size_t poolSize = 8;   ///< connections per process
    /// A query, a connection or a wait for a free connection taking longer is answered 503.
    std::chrono::milliseconds timeout{2000};
};

/// Where the content bundles are: the data folder's bundles/ (served and checked by this process) or a
/// bucket of an S3-compatible store that phones download from directly. The store's secret comes from
/// VESTRO_S3_SECRET_KEY or the 0600 file s3SecretKeyFile.
struct ObjectStoreConfig {
    bool s3 = false;
    std::string endpoint; ///< "http(s)://host[:port]/"
    std::string bucket = "bundles";
    std::string region = "us-east-1";
    std::string accessKeyId;
    std::filesystem::path secretKeyFile;
};

struct ServerConfig {
    std::filesystem::path dataDir;
    std::string host = "127.0.0.1";
    int port = 0;
    std::string publicUrl; ///< base of the addresses handed out; empty: "http://" + the request's Host + "/"

    // Secret files (mode 0600); the environment variables VESTRO_ACCESS_KEY, VESTRO_LOCATION_KEY and
    // VESTRO_SIGNING_SECRET win over them.
    std::filesystem::path accessKeyFile;
    std::filesystem::path locationKeyFile;
    std::filesystem::path signingSecretFile;

    std::string signingKeyId = "VESTROLOCALKEY"; ///< public credential id inside signed addresses
    std::string region = "us-east-1";
    int urlExpiryMinutes = 15;

    std::string probePath = "/";
    std::string probeMarker = "http://schema.org/WebPage";
    std::string locationCountry = "Indonesia";

    std::string ownerName = "vestro";
    std::string ownerId = "7a1f0c9e5b3d4e2f8a6b0c1d2e3f4a5b";

    std::uint64_t rateLimitBytesPerSecond = 0; ///< 0: unlimited
    ConnectionLimits limits;
    DatabaseConfig database;
    ObjectStoreConfig store;
    /// Balancers whose X-Forwarded-For is believed; their connections are not held to
    /// connectionsPerClient (the balancer bounds its clients).
    std::vector<std::string> trustedProxies;
    std::vector<FaultRule> faults;
};

/// The longest probe marker: the page must still carry it within its first 80 characters.
std::size_t maxProbeMarkerLength();

/// Reads a TOML settings file over `config`; relative file paths in it are taken from the file's folder.
void loadConfigFile(const std::filesystem::path& file, ServerConfig& config);

/// Checks the settings as a whole; throws ConfigError naming the key at fault.
void validateConfig(const ServerConfig& config);

} // namespace backend
