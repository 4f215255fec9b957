/*
 * Assembles the HTTP backend from its configuration and secrets, and controls when it listens and
 * stops. Routes are registered through a wrapper that gives each handler the same surroundings:
 * client address, injected faults, error answers, body shaping, metrics and a log line. The
 * handlers refer to the fault table, metrics and proxy list held by the Backend, so it has to
 * outlive the serving. Callers construct it, bind, then run; run() blocks while listening, so a
 * stop comes from another thread.
 */
#include "server/backend.h"

#include "server/catalogue_database.h"
#include "server/catalogue_routes.h"
#include "server/connection_drop.h"
#include "server/content_server.h"
#include "server/digest.h"
#include "server/location_service.h"
#include "server/log_text.h"
#include "server/probe_page.h"
#include "server/request_util.h"
#include "server/response_body.h"
#include "server/s3_bucket.h"
#include "server/secrets.h"
#include "server/signed_url_service.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <thread>

namespace backend {
namespace {

constexpr const char* plainText = "text/plain; charset=utf-8";

// Every handler passes through here: faults first, then the real answer, then the body's
// shape, then one log line and the route's metrics. The query is logged with secrets hidden;
// form bodies never are. Faults never reach the server's own endpoints under "/_".
class WrappedRoutes : public RouteTable {
  public:
    WrappedRoutes(httplib::Server& server, FaultTable& faults, RouteMetrics& metrics, std::uint64_t rate,
                  const TrustedProxies& proxies)
        : server_(server), faults_(faults), metrics_(metrics), rate_(rate), proxies_(proxies) {}

    void get(const std::string& pattern, Handler handler) override {
        // Metrics are labelled with the method and the pattern, not the requested path, so a
        // pattern that matches many paths stays one entry.
        server_.Get(pattern, wrap("GET " + pattern, std::move(handler)));
    }
    void post(const std::string& pattern, Handler handler) override {
        server_.Post(pattern, wrap("POST " + pattern, std::move(handler)));
    }
    void remove(const std::string& pattern, Handler handler) override {
        server_.Delete(pattern, wrap("DELETE " + pattern, std::move(handler)));
    }

  private:
    httplib::Server::Handler wrap(std::string route, Handler handler) {
        // The table itself is short-lived; what the handlers keep lives in the Backend.
        return [&faults = faults_, &metrics = metrics_, rate = rate_, &proxies = proxies_, route = std::move(route),
                handler = std::move(handler)](const httplib::Request& req, httplib::Response& res) {
            // Taken before the faults are applied, so injected latency shows up in the log and the
            // metrics.
            auto start = std::chrono::steady_clock::now();
            // Kept because the address is rewritten below, while dropConnection() is given that of
            // the actual connection.
            std::string peer = req.remote_addr;
            // From here on the request's address is its real client's, for the log, the loopback-only
            // endpoints and everything else. The server owns the request; only its handlers see it const.
            if (!proxies.empty())
                const_cast<httplib::Request&>(req).remote_addr =
                    proxies.clientOf(req.remote_addr, req.get_header_value("X-Forwarded-For"));
            // Only a path that starts with "/_" counts: "/_health" does, "/a/_health" does not.
            bool own = req.path.rfind("/_", 0) == 0;
            std::optional<FaultRule> fault = own ? std::nullopt : faults.take(req.path);
            std::string line = req.remote_addr + " " + req.method + " " + redactedTarget(req);

            if (fault && fault->latencyMs)
                std::this_thread::sleep_for(std::chrono::milliseconds(fault->latencyMs));
            // A drop returns early, so it gets its own log line here and is not recorded in the
            // metrics.
            if (fault && fault->drop) {
                bool dropped = dropConnection(req, peer);
                logLine(line + (dropped ? " dropped" : " drop failed") + " [fault " + fault->describe() +
                        "]");
                res.status = 500;
                return;
            }
            // A body wins over a bare status and goes out with the rule's status, or 200 if it has
            // none. A rule with only latency or a cut falls through to the real handler: with 500
            // ms of latency, the client gets the normal answer half a second late.
            if (fault && fault->body) {
                answer(res, fault->status ? fault->status : 200, *fault->body, "text/html; charset=utf-8");
            } else if (fault && fault->status) {
                answer(res, fault->status, "injected fault\n", plainText);
            } else {
                // Nothing derived from std::exception leaves the handler. Unavailable is caught
                // first to become a 503 that invites a retry, where the general case is a 500. In
                // both, the details go to the log and the client sees a fixed text.
                try {
                    handler(req, res);
                } catch (const Unavailable& error) {
                    logLine("unavailable for " + req.path + ": " + error.what());
                    answer(res, 503, "unavailable for a moment; retry shortly\n", plainText);
                    res.set_header("Retry-After", "1");
                } catch (const std::exception& error) {
                    logLine("handler failed for " + req.path + ": " + error.what());
                    answer(res, 500, "internal error\n", plainText);
                }
            }
            // Measured before shaping, so the log gives the size of the whole answer even when a
            // fault cuts it short.
            std::size_t size = bodySize(res);
            shapeBody(res, {rate, fault ? fault->cutAfter : std::nullopt});
            // cpp-httplib sends the response after the handler returns, so this covers preparing
            // the answer, not transferring it.
            auto elapsed = std::chrono::steady_clock::now() - start;
            metrics.record(route, res.status, elapsed);
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed);
            logLine(line + " " + std::to_string(res.status) + " " + std::to_string(size) + "B " +
                    std::to_string(ms.count()) + "ms" + (fault ? " [fault " + fault->describe() + "]" : ""));
        };
    }

    httplib::Server& server_;
    FaultTable& faults_;
    RouteMetrics& metrics_;
    std::uint64_t rate_;
    const TrustedProxies& proxies_;
};

// "/_health" answers whoever asks (a balancer's health check); "/_metrics" only loopback.
void registerHealthAndMetrics(RouteTable& routes, const RouteMetrics& metrics) {
    routes.get("/_health",
               [](const httplib::Request&, httplib::Response& res) { answer(res, 200, "ok\n", plainText); });
    routes.get("/_metrics", [&metrics](const httplib::Request& req, httplib::Response& res) {
        if (!isLoopback(req))
            return answer(res, 403, "metrics are reachable from loopback only\n", plainText);
        // This content type marks the Prometheus text format.
        answer(res, 200, metrics.text(), "text/plain; version=0.0.4; charset=utf-8");
    });
}

// Lists, adds and clears fault rules while the server runs. The path lies under "/_", which faults
// do not touch, so a rule that matches everything can still be removed here.
void registerFaultAdmin(RouteTable& routes, FaultTable& faults) {
    // Sends the refusal itself; a caller that gets false has only to return.
    auto loopbackOnly = [](const httplib::Request& req, httplib::Response& res) {
        if (isLoopback(req)) return true;
        logLine("refused fault admin request from " + req.remote_addr);
        answer(res, 403, "the fault admin endpoint is reachable from loopback only\n", plainText);
        return false;
    };
    auto list = [&faults] {
        nlohmann::json rules = nlohmann::json::array();
        for (const auto& rule : faults.rules())
            rules.push_back(faultToJson(rule));
        return rules.dump() + "\n";
    };
    // The helpers are locals of this function, so they are captured by copy; list itself holds a
    // reference to the fault table and shows the rules as they are at each request.
    routes.get("/_admin/faults", [=](const httplib::Request& req, httplib::Response& res) {
        if (loopbackOnly(req, res)) answer(res, 200, list(), "application/json");
    });
    routes.post("/_admin/faults", [=, &faults](const httplib::Request& req, httplib::Response& res) {
        if (!loopbackOnly(req, res)) return;
        // With exceptions turned off, bad JSON comes back as a discarded value. It is then thrown
        // as a FaultError, so that it takes the same 400 path as a malformed rule.
        auto json = nlohmann::json::parse(req.body, nullptr, false);
        try {
            if (json.is_discarded()) throw FaultError("fault admin: the body is not JSON");
            std::vector<FaultRule> rules;
            if (json.is_array())
                for (std::size_t i = 0; i < json.size(); ++i)
                    rules.push_back(faultFromJson(json[i], "fault admin: rule " + std::to_string(i)));
            else
                rules.push_back(faultFromJson(json, "fault admin"));
            // Added only after the whole body has been read: if the third rule of an array is bad,
            // the answer names rule 2, counting from 0, and none of the array is added.
            for (auto& rule : rules)
                faults.add(std::move(rule));
            answer(res, 200, list(), "application/json");
        } catch (const FaultError& error) {
            answer(res, 400, std::string(error.what()) + "\n", plainText);
        }
    });
    routes.remove("/_admin/faults", [=, &faults](const httplib::Request& req, httplib::Response& res) {
        if (!loopbackOnly(req, res)) return;
        // Rules from the configuration sit in the same table, so they go too.
        faults.clear();
        answer(res, 200, "[]\n", "application/json");
    });
}

} // namespace

// Gathers the secrets before the Backend is built. The access and location keys may be absent, and
// startupReport() then says what is missing. A missing signing secret is replaced by a random one
// and flagged, since addresses signed with it do not outlast the process.
Secrets loadSecrets(const ServerConfig& config) {
    Secrets secrets;
    secrets.accessKey = readSecret("VESTRO_ACCESS_KEY", config.accessKeyFile);
    secrets.locationKey = readSecret("VESTRO_LOCATION_KEY", config.locationKeyFile);
    if (auto secret = readSecret("VESTRO_SIGNING_SECRET", config.signingSecretFile)) {
        secrets.signingSecret = *secret;
    } else {
        secrets.signingSecret = randomHex(32);
        secrets.signingSecretGenerated = true;
    }
    // registerAll() dereferences the store secret whenever the S3 store is chosen, so its absence
    // has to stop the start here.
    if (config.store.s3) {
        secrets.storeSecret = readSecret("VESTRO_S3_SECRET_KEY", config.store.secretKeyFile);
        if (!secrets.storeSecret)
            throw SecretError("content_store \"s3\" needs the store's secret key: set VESTRO_S3_SECRET_KEY or "
                              "s3_secret_key_file");
    }
    return secrets;
}

Backend::Backend(ServerConfig config, Secrets secrets)
    : config_(std::move(config)), secrets_(std::move(secrets)),
      store_(openCatalogueStore(config_, storeNotes_)), proxies_(config_.trustedProxies),
      server_(config_.limits, proxies_) {
    // Done before any route is registered, so no request is answered ahead of the import. Opening
    // and importing both leave notes that startupReport() prints first.
    importOnStart(*store_, config_, storeNotes_);
    // 1 << 20 bytes is 1 MiB; cpp-httplib refuses larger request bodies.
    server_.set_payload_max_length(1 << 20);
    // Small answers on a reused connection would otherwise wait for the delayed ACK (~40 ms each).
    server_.set_tcp_nodelay(true);
    registerAll();
}

Backend::~Backend() {
    // Stops serving before the members that the handlers refer to are destroyed.
    stop();
}

// cpp-httplib tries patterns in the order they were registered, so the specific routes come first
// and the catch-all ones at the end.
void Backend::registerAll() {
    WrappedRoutes routes(server_, faults_, metrics_, config_.rateLimitBytesPerSecond, proxies_);
    registerCatalogueRoutes(routes, {store_, config_.dataDir / "pictures", config_.publicUrl});

    SigningSetup signing;
    signing.key = {config_.signingKeyId, secrets_.signingSecret, config_.region, "s3"};
    // Widened before multiplying, so a large number of minutes cannot overflow an int; 15 minutes
    // gives 900 seconds.
    signing.expirySeconds = std::int64_t(config_.urlExpiryMinutes) * 60;
    signing.bundlesDir = config_.dataDir / "bundles";
    signing.publicUrl = config_.publicUrl;
    // Stays null without an S3 store, and that null is what makes this process serve the bundles
    // itself further down.
    std::shared_ptr<const S3Bucket> bucket;
    if (config_.store.s3)
        bucket = std::make_shared<const S3Bucket>(
            S3BucketSetup{config_.store.endpoint, config_.store.bucket,
                          SigV4Key{config_.store.accessKeyId, *secrets_.storeSecret, config_.store.region, "s3"},
                          config_.database.timeout});
    registerSignedUrlService(routes, {signing, secrets_.accessKey, config_.ownerName, config_.ownerId, bucket});
    // With a store, phones download from it; this process serves no bundles itself.
    if (!bucket) registerContentServer(routes, signing);

    registerLocationService(routes, secrets_.locationKey, config_.locationCountry);
    registerFaultAdmin(routes, faults_);
    registerHealthAndMetrics(routes, metrics_);
    for (const auto& rule : config_.faults)
        faults_.add(rule);
    // Last, so that it only catches what nothing else serves, and so that faults reach unknown paths too.
    registerProbePage(routes, config_.probePath, config_.probeMarker);
    Handler notFound = [](const httplib::Request&, httplib::Response& res) {
        answer(res, 404, "not found\n", plainText);
    };
    // Registered through the wrapper as well, so unknown paths are logged and counted, together
    // under the one label of this pattern.
    routes.get(".*", notFound);
    routes.post(".*", notFound);
}

// Separate from run(), so that the port is known before serving starts. A port of zero or less
// from the server means that binding failed.
int Backend::bind() {
    port_ = server_.bindTo(config_.host, config_.port);
    if (port_ <= 0)
        throw std::runtime_error("cannot listen on " + config_.host + ":" + std::to_string(config_.port));
    return port_;
}

std::string Backend::baseUrl() const {
    std::string host = config_.host.find(':') != std::string::npos ? "[" + config_.host + "]" : config_.host;
    return "http://" + host + ":" + std::to_string(port_) + "/";
}

bool Backend::run() {
    // Set before stopRequested_ is read, while stop() writes stopRequested_ before it reads this
    // flag. Whichever comes first, either run() skips listening or stop() waits for it; swapping
    // either pair would open a gap.
    runStarted_ = true;
    bool ok = stopRequested_ || server_.listen_after_bind();
    // Releases a stop() that is waiting for a listener which failed to start or was skipped.
    runFinished_ = true;
    return ok;
}

// cpp-httplib's stop() does nothing until the listener has marked itself running, and a listener
// that starts after it would accept forever. So a stop that comes early is remembered for run(),
// and one that comes while run() is starting waits for the listener to be up.
void Backend::stop() {
    stopRequested_ = true;
    if (runStarted_)
        while (!server_.is_running() && !runFinished_)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    server_.stopGracefully();
}

// Collects the lines that describe the setup to whoever starts the server. An unavailable database
// costs only the rest of the catalogue part: it becomes a line of its own, and the notes on keys,
// throttling and faults still follow.
std::vector<std::string> Backend::startupReport() const {
    std::vector<std::string> lines = storeNotes_;
    try {
        StoreSummary summary = store_->summary();
        lines.push_back("catalogue: " + std::to_string(summary.products) + " products, " +
                        std::to_string(summary.brands) + " brands, from " +
                        (config_.dataDir / "catalogue.json").string());
        // Each picture name in the store is checked against the disk, so a missing file is
        // reported at start.
        auto pictures = config_.dataDir / "pictures";
        for (const auto& [id, name] : store_->pictures())
            if (!std::filesystem::is_regular_file(pictures / name))
                lines.push_back("catalogue: product " + std::to_string(id) + " names picture " + name +
                                ", which is missing from " + pictures.string());
    } catch (const Unavailable& error) {
        lines.push_back(std::string("catalogue: no summary, the database is unavailable: ") + error.what());
    }
    if (!secrets_.accessKey)
        lines.push_back(
            "signed-URL service: no access key (set VESTRO_ACCESS_KEY or access_key_file); it answers 503");
    if (!secrets_.locationKey)
        lines.push_back(
            "location service: no key (set VESTRO_LOCATION_KEY or location_key_file); it answers 503");
    if (secrets_.signingSecretGenerated)
        lines.push_back(
            "signed addresses: signing secret generated for this run; they stop working on restart");
    if (config_.rateLimitBytesPerSecond)
        lines.push_back("bodies throttled to " + std::to_string(config_.rateLimitBytesPerSecond) +
                        " bytes/s");
    for (const auto& rule : config_.faults)
        lines.push_back("fault on " + rule.path + ": " + rule.describe());
    return lines;
}

} // namespace backend
