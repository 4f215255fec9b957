// Faults put on paths through the settings file and the admin endpoint, and the rate limit.

#include "tests/support/backend_process.h"
#include "fixture_data.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace backend::test {
namespace {

// Starts a real back end with fault rules and checks what reaches the client. The fixture writes
// the data and settings first and then launches the server, so each of its tests begins with the
// same five rules and a process of its own. Raw reads show the exact bytes sent, while the HTTP
// client shows whether a normal caller would accept them. The two helpers take raw answers apart:
// contentLength skips the 16 characters of the header name and gives 0 when there is none. The
// rate limit test stands apart, with its own server and no rules.
std::size_t contentLength(const std::string& raw) {
    auto at = raw.find("Content-Length: ");
    return at == std::string::npos ? 0 : std::stoul(raw.substr(at + 16));
}

// The blank line ends the headers, so the body starts 4 characters after it is found; an answer
// without one gives an empty string.
std::string bodyOf(const std::string& raw) {
    auto at = raw.find("\r\n\r\n");
    return at == std::string::npos ? "" : raw.substr(at + 4);
}

class FaultInjection : public ::testing::Test {
  protected:
    FaultInjection() {
        writeFixtureData(data);
        data.write("backend.toml", R"(
[[fault]]
path = "/api/categories"
status = 503

[[fault]]
path = "/api/productsCount"
status = 500
times = 1

[[fault]]
path = "/pictures/*"
cut_after = 10

[[fault]]
path = "/api/productIds"
drop = true

[[fault]]
path = "/"
status = 299
)");
        server = std::make_unique<BackendProcess>(std::vector<std::string>{
            "--data", data.path().string(), "--config", (data.path() / "backend.toml").string()});
    }

    // Declared before server and so destroyed after it: the folder outlasts the process object
    // that uses it.
    TempDir data;
    std::unique_ptr<BackendProcess> server;
};

TEST_F(FaultInjection, StatusRulesReplaceTheAnswerAndCanWearOff) {
    auto client = server->client();
    EXPECT_EQ(client.Get("/api/categories?brand=1")->status, 503);
    EXPECT_EQ(client.Get("/api/categories?brand=1")->status, 503);
    // This request uses up the rule's single time, so the next one gets the real answer: 3, for
    // products 12, 18 and 21 of brand 1.
    EXPECT_EQ(client.Get("/api/productsCount?category=&brand=1")->status, 500);
    auto second = client.Get("/api/productsCount?category=&brand=1");
    EXPECT_EQ(second->status, 200);
    EXPECT_EQ(second->body, "3");
    EXPECT_EQ(client.Get("/")->status, 299);
    // The rule for "/" covers the root alone, and the one for /api/productsCount doesn't reach
    // this shorter path.
    EXPECT_EQ(client.Get("/api/products?limit=&offset=&category=&brand=2")->status, 200);
    EXPECT_TRUE(server->waitForOutput("GET /api/categories?brand=1 503 15B"));
    EXPECT_TRUE(server->waitForOutput("[fault status=503]"));
}

TEST_F(FaultInjection, CutBodyKeepsTheFullContentLengthAndCloses) {
    std::string raw = rawGet(server->port(), "/pictures/siren.jpg");
    ASSERT_NE(raw.find("HTTP/1.1 200"), std::string::npos) << raw;
    // The header still promises all 27 bytes of pictureContent although only 10 follow.
    EXPECT_EQ(contentLength(raw), pictureContent.size());
    EXPECT_EQ(bodyOf(raw), pictureContent.substr(0, 10));
    // A client that checks lengths sees a failed transfer, not a short success.
    EXPECT_FALSE(server->client().Get("/pictures/siren.jpg"));
}

TEST_F(FaultInjection, DroppedConnectionSendsNothing) {
    EXPECT_EQ(rawGet(server->port(), "/api/productIds?category=&brand=1"), "");
    EXPECT_FALSE(server->client().Get("/api/productIds?category=&brand=1"));
    // The server itself is unharmed.
    EXPECT_EQ(server->client().Get("/api/productDetail/12")->status, 200);
}

TEST_F(FaultInjection, AdminEndpointAddsListsAndClearsRules) {
    auto client = server->client();
    auto added =
        client.Post("/_admin/faults", R"({"path": "/api/productDetail/*", "status": 404, "latency_ms": 300})",
                    "application/json");
    ASSERT_TRUE(added);
    ASSERT_EQ(added->status, 200) << added->body;
    // Five rules from the settings file and the one just added; no request here has used up the
    // rule with times = 1.
    EXPECT_EQ(nlohmann::json::parse(client.Get("/_admin/faults")->body).size(), 6u);

    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.Get("/api/productDetail/12")->status, 404);
    // Only a lower bound is checked, since a busy machine may add any delay to the 300 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

    auto bad = client.Post("/_admin/faults", R"({"path": "/x", "sttaus": 500})", "application/json");
    EXPECT_EQ(bad->status, 400);
    EXPECT_NE(bad->body.find("sttaus"), std::string::npos);
    EXPECT_EQ(client.Post("/_admin/faults", "not json", "application/json")->status, 400);

    // Clearing drops the rules from the settings file as well as the added one, so both paths
    // below answer 200 again.
    EXPECT_EQ(client.Delete("/_admin/faults")->status, 200);
    EXPECT_EQ(client.Get("/_admin/faults")->body, "[]\n");
    EXPECT_EQ(client.Get("/api/productDetail/12")->status, 200);
    EXPECT_EQ(client.Get("/api/categories?brand=1")->status, 200);
}

TEST(RateLimit, ThrottledBodyArrivesWholeInSeveralPieces) {
    TempDir data;
    writeFixtureData(data);
    // At 8000 bytes a second this takes about half a second: five slices of 800 bytes. The test
    // asks for three pieces because neighbouring slices may arrive together.
    std::string big(4000, 'v');
    data.write("pictures/big.jpg", big);
    BackendProcess server({"--data", data.path().string(), "--rate-limit", "8000"});
    std::string received;
    int pieces = 0;
    auto res = server.client().Get("/pictures/big.jpg", [&](const char* d, std::size_t n) {
        received.append(d, n);
        ++pieces;
        return true;
    });
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(received, big);
    // 800-byte slices a tenth of a second apart can't all arrive in one read.
    EXPECT_GE(pieces, 3);
}

} // namespace
} // namespace backend::test
