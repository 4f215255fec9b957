#pragma once
// The reference back end as one object: every service on one cpp-httplib server.

#include "server/catalogue_store.h"
#include "server/config.h"
#include "server/faults.h"
#include "server/http_server.h"
#include "server/metrics.h"

#include <httplib.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace backend {

struct Secrets {
    std::optional<std::string> accessKey;   ///< signed-URL service key; none: that service answers 503
    std::optional<std::string> locationKey; ///< location service key; none: that service answers 503
    std::string signingSecret;              ///< secret of the presigned addresses
    bool signingSecretGenerated = false;    ///< true when made up for this run (addresses die with it)
    std::optional<std::string> storeSecret; ///< the S3-compatible store's secret key
};

/// Reads the secrets the settings point at (environment first, then 0600 files); throws SecretError.
Secrets loadSecrets(const ServerConfig& config);

class Backend {
  public:
    /// Opens the catalogue's database and imports the data folder's catalogue.json when it is new to it;
    /// throws CatalogueError, SqlUnavailable or SqlError.
    Backend(ServerConfig config, Secrets secrets);
    ~Backend();
    Backend(const Backend&) = delete;
    Backend& operator=(const Backend&) = delete;

    /// Binds the listening socket (port 0: any free port); returns the port. Throws std::runtime_error.
    int bind();

    /// "http://HOST:PORT/" once bound.
    std::string baseUrl() const;

    /// Serves until stop(); returns false when serving failed.
    bool run();

    /// Stops serving, also when run() is only about to start; safe from any thread. Requests in flight
    /// may finish within the stop timeout.
    void stop();

    /// Lines worth logging at start-up (what was loaded, which secrets are missing), no secret in them.
    /// Never throws for a database that became unavailable; it says so instead.
    std::vector<std::string> startupReport() const;

    FaultTable& faults() { return faults_; }

  private:
    void registerAll();

    ServerConfig config_;
    Secrets secrets_;
    std::vector<std::string> storeNotes_;
    std::shared_ptr<CatalogueStore> store_;
    TrustedProxies proxies_;
    FaultTable faults_;
    RouteMetrics metrics_;
    HttpServer server_;
    int port_ = -1;
    std::atomic<bool> runStarted_{false};
    std::atomic<bool> runFinished_{false};
    std::atomic<bool> stopRequested_{false};
};

} // namespace backend
