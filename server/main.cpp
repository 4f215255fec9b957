// vestro-backend: the reference back end on loopback, for the demo and the integration tests.
// Its first stdout line is the base address it serves under; SIGINT or SIGTERM stop it cleanly.

#include "server/backend.h"
#include "server/catalogue_database.h"
#include "server/log_text.h"

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

namespace {

int fail(const std::string& message) {
    std::fprintf(stderr, "vestro-backend: %s\n", message.c_str());
    return 2;
}

// Checks the whole file first; a broken entry is named and nothing of the file is imported.
int importCatalogue(const backend::ServerConfig& config) {
    try {
        std::vector<std::string> notes;
        auto store = backend::openCatalogueStore(config, notes);
        for (const auto& line : notes)
            backend::logLine(line);
        auto file = config.dataDir / "catalogue.json";
        bool replaced = backend::importCatalogueFile(*store, file);
        auto summary = store->summary();
        std::printf("%s %s: %zu products, %zu categories, %zu brands\n",
                    replaced ? "imported" : "already imported", file.c_str(), summary.products,
                    summary.categories, summary.brands);
        return 0;
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

} // namespace

int main(int argc, char** argv) {
    // Signals are taken by sigwait below, so every thread must have them blocked; blocking them
    // first thing also keeps a stop that comes during start-up for sigwait instead of killing us.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    CLI::App app{"Vestro reference back end: catalogue, signed-URL service, content server, probe page and "
                 "location service.\nSecrets come from VESTRO_ACCESS_KEY, VESTRO_LOCATION_KEY and "
                 "VESTRO_SIGNING_SECRET, or from 0600 files named in the settings file."};
    std::string dataDir, host, configFile, publicUrl;
    int port = 0;
    std::uint64_t rateLimit = 0;
    auto* dataOpt = app.add_option("--data", dataDir, "data folder (catalogue.json, pictures/, bundles/)");
    auto* portOpt =
        app.add_option("--port", port, "port to listen on; 0 picks a free one")->check(CLI::Range(0, 65535));
    auto* hostOpt = app.add_option("--host", host, "address to listen on (default 127.0.0.1)");
    app.add_option("--config", configFile, "TOML settings file")->check(CLI::ExistingFile);
    auto* rateOpt =
        app.add_option("--rate-limit", rateLimit, "send bodies at most this many bytes per second");
    auto* publicOpt = app.add_option("--public-url", publicUrl, "base of handed-out addresses, ending in /");
    app.set_version_flag("--version", std::string("vestro-backend ") + VESTRO_VERSION);
    auto* importCommand = app.add_subcommand(
        "import", "put the data folder's catalogue.json into the catalogue's database, then stop");
    app.fallthrough();
    CLI11_PARSE(app, argc, argv);

    backend::ServerConfig config;
    try {
        if (!configFile.empty()) backend::loadConfigFile(configFile, config);
        if (dataOpt->count()) config.dataDir = dataDir;
        if (portOpt->count()) config.port = port;
        if (hostOpt->count()) config.host = host;
        if (rateOpt->count()) config.rateLimitBytesPerSecond = rateLimit;
        if (publicOpt->count()) config.publicUrl = publicUrl;
        backend::validateConfig(config);
    } catch (const std::exception& error) {
        return fail(error.what());
    }

    if (importCommand->parsed()) return importCatalogue(config);

    std::unique_ptr<backend::Backend> server;
    try {
        server = std::make_unique<backend::Backend>(config, backend::loadSecrets(config));
        server->bind();
    } catch (const std::exception& error) {
        return fail(error.what());
    }

    // Made before the address goes out, so that whoever waits for it finds the database to itself.
    auto report = server->startupReport();
    std::printf("%s\n", server->baseUrl().c_str());
    std::fflush(stdout);
    for (const auto& line : report)
        backend::logLine(line);

    bool served = true;
    std::thread listener([&] {
        served = server->run();
        // A listener that gave up on its own wakes the main thread like a stop request would.
        if (!served) kill(getpid(), SIGTERM);
    });
    int signal = 0;
    sigwait(&stopSignals, &signal);
    backend::logLine(std::string("stopping on ") + (signal == SIGINT ? "SIGINT" : "SIGTERM"));
    server->stop();
    listener.join();
    backend::logLine("stopped");
    return served ? 0 : 1;
}
