// vestro-backend: the reference back end on loopback, for the demo and the integration tests.
// Its first stdout line is the base address it serves under; SIGINT or SIGTERM stop it cleanly.

#include "server/backend.h"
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

    std::unique_ptr<backend::Backend> server;
    try {
        server = std::make_unique<backend::Backend>(config, backend::loadSecrets(config));
        server->bind();
    } catch (const std::exception& error) {
        return fail(error.what());
    }

    std::printf("%s\n", server->baseUrl().c_str());
    std::fflush(stdout);
    for (const auto& line : server->startupReport())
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
    return served ? 0 : 1;
}
