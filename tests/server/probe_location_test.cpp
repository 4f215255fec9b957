// The connectivity probe page and the location service.

#include "tests/support/backend_process.h"
#include "fixture_data.h"

#include <gtest/gtest.h>

namespace backend::test {
namespace {

// The marker has to end within the 80 characters, not just begin there, because the search runs on
// the cut text.
TEST(ProbePage, CarriesTheMarkerWithinItsFirst80Characters) {
    TempDir data;
    writeFixtureData(data);
    BackendProcess server({"--data", data.path().string()});
    auto res = server.client().Get("/");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    // Stops here on a shorter body, so that the cut below really holds 80 characters.
    ASSERT_GE(res->body.size(), 80u);
    EXPECT_EQ(res->body.rfind("<!doctype html>", 0), 0u);
    EXPECT_NE(res->body.substr(0, 80).find("http://schema.org/WebPage"), std::string::npos) << res->body;
}

TEST(ProbePage, PathAndMarkerComeFromTheSettings) {
    TempDir data;
    writeFixtureData(data);
    auto config = data.write("backend.toml",
                             "probe_path = \"/generate_204.html\"\nprobe_marker = \"schema.org/Store\"\n");
    BackendProcess server({"--data", data.path().string(), "--config", config.string()});
    auto client = server.client();
    auto res = client.Get("/generate_204.html");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_NE(res->body.substr(0, 80).find("schema.org/Store"), std::string::npos);
    // Setting another path moves the page; the default "/" is then not served at all.
    EXPECT_EQ(client.Get("/")->status, 404);
    // The path is a plain path, not a pattern: the dot matches only itself.
    EXPECT_EQ(client.Get("/generate_204xhtml")->status, 404);
}

// Faults for the same path are used up in the order given, one request each: the first GET gets
// the login page, the second the short 298 and the third the real page again. The first fault
// names no status and answers 200.
TEST(ProbePage, CanBeReplacedByAnotherPageOrStatus) {
    TempDir data;
    writeFixtureData(data);
    BackendProcess server({"--data", data.path().string()});
    auto client = server.client();
    // What a network's login page in the way, or a page too short for the marker, looks like.
    ASSERT_EQ(client
                  .Post("/_admin/faults",
                        R"([{"path": "/", "body": "<html>Sign in</html>", "times": 1},
                              {"path": "/", "status": 298, "body": "short", "times": 1}])",
                        "application/json")
                  ->status,
              200);
    auto portal = client.Get("/");
    ASSERT_TRUE(portal);
    EXPECT_EQ(portal->status, 200);
    EXPECT_EQ(portal->body, "<html>Sign in</html>");
    auto shortPage = client.Get("/");
    EXPECT_EQ(shortPage->status, 298);
    EXPECT_EQ(shortPage->body, "short");
    EXPECT_NE(client.Get("/")->body.find("schema.org/WebPage"), std::string::npos);
}

TEST(LocationService, AnswersTheCountryOnlyToCallersWithTheKey) {
    TempDir data;
    writeFixtureData(data);
    // The file ends in a newline but the requests below send the key without one, so the line end
    // must not count as part of the key.
    auto keyFile = data.write("location.key", "0123456789abcdef0123456789abcdef\n");
    // permissions() replaces the whole mode by default, so group and others lose all access and
    // the file is left at 0600.
    std::filesystem::permissions(keyFile,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    auto config =
        data.write("backend.toml", "location_key_file = \"location.key\"\nlocation_country = \"Turkey\"\n");
    BackendProcess server({"--data", data.path().string(), "--config", config.string()});
    auto client = server.client();
    // The second key has the right length and differs only in its last character, so a check of
    // the beginning or the length alone would let it through. An empty key and no key at all must
    // be refused in the same way.
    const std::tuple<std::string, int, std::string> cases[] = {
        {"/pentrelip/validip.php?apikey=0123456789abcdef0123456789abcdef", 200, "Turkey"},
        {"/pentrelip/validip.php?apikey=0123456789abcdef0123456789abcdee", 403, ""},
        {"/pentrelip/validip.php?apikey=", 403, ""},
        {"/pentrelip/validip.php", 403, ""},
    };
    for (const auto& [target, status, body] : cases) {
        auto res = client.Get(target);
        ASSERT_TRUE(res) << target;
        EXPECT_EQ(res->status, status) << target;
        // For refusals only the status is checked; the empty text in their rows is not compared.
        if (status == 200) {
            EXPECT_EQ(res->body, body);
        }
    }
    // The key came in through the query and the key file, yet it must not show up in what the
    // server prints, its request lines included.
    EXPECT_EQ(server.output().find("0123456789abcdef0123456789abcdef"), std::string::npos);
}

TEST(LocationService, TakesTheKeyFromTheEnvironmentAndAnswers503WithoutOne) {
    TempDir data;
    writeFixtureData(data);
    {
        // The inner block ends this server before the next one starts on the same data folder,
        // this time without the key.
        BackendProcess server({"--data", data.path().string()}, {{"VESTRO_LOCATION_KEY", "envkey"}});
        auto res = server.client().Get("/pentrelip/validip.php?apikey=envkey");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 200);
        // No country is set here, so this is the default.
        EXPECT_EQ(res->body, "Indonesia");
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    }
    BackendProcess server({"--data", data.path().string()});
    // With no key configured there is nothing to compare against, so even the key that worked
    // before gets 503, which tells a missing setting from the 403 of a wrong key.
    EXPECT_EQ(server.client().Get("/pentrelip/validip.php?apikey=envkey")->status, 503);
}

} // namespace
} // namespace backend::test
