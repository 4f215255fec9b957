// Starting, stopping and refusing to start.

#include "fixture_data.h"
#include "tests/support/backend_process.h"

#include <gtest/gtest.h>

#include <csignal>

namespace backend::test {
namespace {

// Runs the back end as a real process and checks how it starts, stops and refuses to start.
// BackendProcess is used for servers that should come up, runBackend for runs that end by
// themselves, with exit code 0 for help and 2 for a refused start. Stop signals arrive at
// different moments: after an answered request, right after the first line and during a slow
// download. Each has to end in exit code 0.
TEST(Lifecycle, FirstLineIsTheBaseAddressAndStopSignalsExitCleanly) {
    TempDir data;
    writeFixtureData(data);
    // Each signal gets a fresh server, since the first one is gone after its stop.
    for (int signal : {SIGTERM, SIGINT}) {
        BackendProcess server({"--data", data.path().string(), "--port", "0"});
        EXPECT_EQ(server.url(), "http://127.0.0.1:" + std::to_string(server.port()) + "/");
        ASSERT_TRUE(server.client().Get("/api/productsCount?category="));
        EXPECT_EQ(server.stop(signal), 0) << server.output();
        // With the process gone nothing listens on the port, so the request must fail instead of
        // getting an answer.
        EXPECT_FALSE(server.client().Get("/api/productsCount?category="));
    }
}

TEST(Lifecycle, StopsWhenSignalledRightAfterItsFirstLine) {
    TempDir data;
    writeFixtureData(data);
    // The listener may not be accepting yet at that moment; a stop then must not be lost.
    for (int i = 0; i < 20; ++i) {
        // Nothing is requested before the stop, as a request would give the listener time to get
        // ready. Twenty rounds make a rare bad timing more likely to show.
        BackendProcess server({"--data", data.path().string()});
        ASSERT_EQ(server.stop(SIGTERM), 0) << "round " << i << "\n" << server.output();
    }
}

TEST(Lifecycle, StopsWhileAThrottledDownloadIsRunning) {
    TempDir data;
    writeFixtureData(data);
    // At 10000 bytes a second this needs about 20 seconds, so the download is far from done when
    // the signal comes.
    data.write("pictures/big.jpg", std::string(200000, 'x'));
    BackendProcess server({"--data", data.path().string(), "--rate-limit", "10000"});
    // The result is ignored: the test is about the server's exit, not about how much of the
    // picture arrives.
    std::thread download([&] { server.client().Get("/pictures/big.jpg"); });
    ASSERT_TRUE(server.waitForOutput("catalogue:"));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(server.stop(SIGTERM), 0);
    // The thread uses server by reference, so it has to end before server is destroyed.
    download.join();
}

TEST(Lifecycle, ListensOnAGivenPort) {
    TempDir data;
    writeFixtureData(data);
    int port = 0;
    {
        // The inner scope ends this server and frees its port before the next one asks for the
        // same number.
        BackendProcess probe({"--data", data.path().string()});
        port = probe.port();
    }
    BackendProcess server({"--data", data.path().string(), "--port", std::to_string(port)});
    EXPECT_EQ(server.port(), port);

    // A second back end on the busy port must not share it: requests would go to either.
    RunResult second = runBackend({"--data", data.path().string(), "--port", std::to_string(port)});
    EXPECT_EQ(second.exitCode, 2) << second.output;
    EXPECT_NE(second.output.find("cannot listen on 127.0.0.1:" + std::to_string(port)), std::string::npos)
        << second.output;
}

TEST(Lifecycle, RefusesToStartWithAClearMessage) {
    TempDir data;
    writeFixtureData(data);
    auto openKey = data.write("open.key", "_abc\n");
    // These bits make mode 644, so other users can read the key file; the message must name the
    // file and suggest chmod 600.
    std::filesystem::permissions(
        openKey, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                     std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    data.write("open.toml", "access_key_file = \"open.key\"\n");
    data.write("typo.toml", "url_expiry_minuts = 5\n");
    data.write("range.toml", "url_expiry_minutes = 0\n");
    data.write("marker.toml", "probe_marker = \"" + std::string(60, 'm') + "\"\n");
    // The title holds "$^$", and the message has to lead to it: product id, field and the
    // offending characters.
    TempDir badCatalogue;
    badCatalogue.write("catalogue.json",
                       R"({"brands": [{"id": "1", "name": "B"}], "categories": [{"id": "1", "name": "C"}],
      "products": [{"id": 7, "brand": "1", "category": "1", "title": "Bad $^$ title", "subtitle": "", "description": "",
                    "link": "", "image": "a.jpg", "images": []}]})");
    TempDir empty;

    // Each case pairs the arguments with texts the output must contain. The first four share a
    // good data folder and differ only in their settings file, so the refusal comes from that
    // file.
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{"--data", data.path().string(), "--config", (data.path() / "open.toml").string()},
         {"open.key", "chmod 600"}},
        {{"--data", data.path().string(), "--config", (data.path() / "typo.toml").string()},
         {"typo.toml", "url_expiry_minuts"}},
        {{"--data", data.path().string(), "--config", (data.path() / "range.toml").string()},
         {"url_expiry_minutes"}},
        {{"--data", data.path().string(), "--config", (data.path() / "marker.toml").string()},
         {"probe_marker"}},
        {{"--data", badCatalogue.path().string()}, {"product 7", "title", "$^$"}},
        {{"--data", empty.path().string()}, {"catalogue.json"}},
        {{"--data", (data.path() / "nowhere").string()}, {"data", "not a folder"}},
        {{}, {"data"}},
    };
    for (const auto& [args, expected] : cases) {
        RunResult run = runBackend(args);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        for (const auto& text : expected)
            EXPECT_NE(run.output.find(text), std::string::npos) << run.output;
    }
}

TEST(Lifecycle, AnEnvironmentSecretWinsOverAnUnsafeFile) {
    TempDir data;
    writeFixtureData(data);
    auto openKey = data.write("open.key", "_file\n");
    // Mode 777 is even wider than the 644 refused in the test above, so coming up at all shows
    // that the file doesn't count once the variable is set.
    std::filesystem::permissions(openKey, std::filesystem::perms::all);
    auto config = data.write("open.toml", "access_key_file = \"open.key\"\n");
    BackendProcess server({"--data", data.path().string(), "--config", config.string()},
                          {{"VESTRO_ACCESS_KEY", "_env"}});
    // The request carries the key from the environment, not the "_file" written to disk, so a 200
    // shows which one is in force.
    auto res = server.client().Post("/api/v2/getFileSignedUrl", "key=_env&filepath=sample_bundle",
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
}

TEST(Lifecycle, HelpListsTheOptions) {
    // Help has to work without a data folder, although a plain run without arguments is refused.
    RunResult run = runBackend({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    for (const char* option : {"--data", "--port", "--host", "--config", "--rate-limit"})
        EXPECT_NE(run.output.find(option), std::string::npos) << option;
}

} // namespace
} // namespace backend::test
