// Replicas: a stop that lets the requests in flight finish, X-Forwarded-For believed only from the
// balancers the settings name, and several processes behind Debian's nginx answering alike, also
// when one of them is killed in the middle of a download.

#include "fixture_data.h"
#include "nginx_balancer.h"
#include "engine/web/web_client.h"
#include "engine/web/web_request.h"
#include "tests/support/backend_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <future>

namespace backend::test {
namespace {

const std::string bigPicture(300000, 'p');

TEST(Replicas, AStopLetsTheDownloadInFlightFinishAndRefusesNewConnections) {
    TempDir data;
    writeFixtureData(data);
    data.write("pictures/big.jpg", bigPicture);
    BackendProcess server({"--data", data.path().string(), "--rate-limit", "200000"});
    auto download = std::async(std::launch::async, [&] { return server.client().Get("/pictures/big.jpg"); });
    ASSERT_TRUE(server.waitForOutput("GET /pictures/big.jpg"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::thread stopper([&] { EXPECT_EQ(server.stop(SIGTERM), 0) << server.output(); });
    ASSERT_TRUE(server.waitForOutput("finishing the requests in flight"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A balancer sends what is refused this way to another replica.
    auto late = server.client().Get("/_health");
    EXPECT_TRUE(!late || (late->status == 503 && late->has_header("Retry-After")))
        << "a stopping server served a new connection";
    auto res = download.get();
    stopper.join();
    ASSERT_TRUE(res) << server.output();
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body.size(), bigPicture.size());
    EXPECT_TRUE(server.waitForOutput("stopped")) << server.output(); // its last line may still be on its way
}

// (peer, X-Forwarded-For) -> the client the back end sees, with 127.0.0.1 trusted.
TEST(Replicas, ForwardedForIsBelievedOnlyFromATrustedProxy) {
    TempDir data;
    writeFixtureData(data);
    auto trusted = data.write("trusted.toml", "trusted_proxies = [\"127.0.0.1\"]\nmax_connections_per_client = 2\n"
                                              "[[fault]]\npath = \"/api/productIds\"\ndrop = true\n");
    {
        BackendProcess server({"--data", data.path().string(), "--config", trusted.string()});
        auto client = server.client();
        auto outside = client.Get("/_metrics", {{"X-Forwarded-For", "203.0.113.9"}});
        ASSERT_TRUE(outside);
        EXPECT_EQ(outside->status, 403) << "a remote client reached the metrics through the balancer";
        EXPECT_TRUE(server.waitForOutput("203.0.113.9 GET /_metrics 403"));
        auto local = client.Get("/_metrics");
        ASSERT_TRUE(local);
        EXPECT_EQ(local->status, 200);
        // A dropped connection is found by its real peer, whoever it was forwarded for.
        EXPECT_FALSE(client.Get("/api/productIds?category=", {{"X-Forwarded-For", "203.0.113.9"}}));
        EXPECT_TRUE(server.waitForOutput("203.0.113.9 GET /api/productIds?category= dropped")) << server.output();

        // The balancer holds many connections for many phones: it is not held to one address's share.
        std::vector<std::unique_ptr<httplib::Client>> held;
        for (int i = 0; i < 6; ++i) {
            held.push_back(std::make_unique<httplib::Client>("127.0.0.1", server.port()));
            held.back()->set_keep_alive(true);
            auto res = held.back()->Get("/api/productsCount?category=");
            ASSERT_TRUE(res);
            EXPECT_EQ(res->status, 200) << "connection " << i;
        }
    }
    // Without the setting the header is anybody's word and changes nothing.
    BackendProcess server({"--data", data.path().string()});
    auto res = server.client().Get("/_metrics", {{"X-Forwarded-For", "203.0.113.9"}});
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_TRUE(server.waitForOutput("127.0.0.1 GET /_metrics 200"));
}

class BehindNginx : public ::testing::Test {
  protected:
    void SetUp() override {
        writeFixtureData(data);
        data.write("pictures/big.jpg", bigPicture);
        auto settings = data.write("replica.toml", "trusted_proxies = [\"127.0.0.1\"]\n");
        // The signing secret is the one thing they share besides the data: any replica checks
        // the addresses another signed.
        Env env{{"VESTRO_ACCESS_KEY", accessKey}, {"VESTRO_SIGNING_SECRET", "shared-replica-secret"}};
        for (int i = 0; i < 2; ++i)
            replicas.push_back(std::make_unique<BackendProcess>(
                std::vector<std::string>{"--data", data.path().string(), "--config", settings.string(),
                                         "--rate-limit", "400000"},
                env));
        balancer = std::make_unique<NginxBalancer>(std::vector<int>{replicas[0]->port(), replicas[1]->port()});
        if (!balancer->skipReason().empty()) GTEST_SKIP() << balancer->skipReason();
    }

    std::size_t replicaThatServed(const std::string& line) const {
        for (std::size_t i = 0; i < replicas.size(); ++i)
            if (replicas[i]->output().find(line) != std::string::npos) return i;
        return replicas.size();
    }

    TempDir data;
    std::string accessKey = generateAccessKey();
    std::vector<std::unique_ptr<BackendProcess>> replicas;
    std::unique_ptr<NginxBalancer> balancer;
};

TEST_F(BehindNginx, EveryReplicaAnswersAlikeAndChecksTheOthersSignatures) {
    auto client = balancer->client();
    std::string first;
    for (int i = 0; i < 12; ++i) {
        auto res = client.Get("/api/productDetail/12");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200);
        if (i == 0) first = res->body;
        EXPECT_EQ(res->body, first);
        // Picture addresses name the balancer, not the replica.
        EXPECT_NE(res->body.find(balancer->url() + "pictures/"), std::string::npos) << res->body;
    }
    for (auto& replica : replicas)
        EXPECT_NE(replica->output().find("127.0.0.1 GET /api/productDetail/12 200"), std::string::npos)
            << "a replica got no request:\n" << replica->output();

    for (int i = 0; i < 6; ++i) {
        auto answer = client.Post("/api/v2/getFileSignedUrl", "key=" + accessKey + "&filepath=sample_bundle",
                                  "application/x-www-form-urlencoded");
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->body;
        std::string url = nlohmann::json::parse(answer->body)["data"][0]["url"];
        ASSERT_EQ(url.rfind(balancer->url(), 0), 0u) << url;
        auto bundle = client.Get(url.substr(balancer->url().size() - 1));
        ASSERT_TRUE(bundle);
        EXPECT_EQ(bundle->status, 200) << bundle->body;
        EXPECT_EQ(bundle->body, bundleContent);
    }
}

// Downloaded the way the phone does (WebRequest): the cut answer is a failure without bytes, and
// asking again through the balancer gets the whole file from the replica left.
TEST_F(BehindNginx, ARetryAfterAReplicaIsKilledMidDownloadSucceeds) {
    engine::WebClient web;
    engine::WebClient::setCurrent(&web);
    const auto await = [&web](const engine::WebRequest& request) {
        for (int i = 0; i < 10000 && !request.isDone(); ++i) {
            web.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return request.isDone();
    };
    engine::WebRequest cut = engine::WebRequest::get(balancer->url() + "pictures/big.jpg");
    std::size_t serving = replicas.size();
    for (int i = 0; i < 200 && serving == replicas.size(); ++i) {
        web.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        serving = replicaThatServed("GET /pictures/big.jpg");
    }
    ASSERT_LT(serving, replicas.size());
    for (int i = 0; i < 20; ++i) {
        web.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(cut.progress(), 0.0f) << "the kill comes in the middle of the body";
    replicas[serving]->stop(SIGKILL);
    ASSERT_TRUE(await(cut));
    EXPECT_TRUE(cut.isNetworkError()) << "the killed replica's answer passed for whole";
    EXPECT_TRUE(cut.bytes().empty());

    engine::WebRequest retry = engine::WebRequest::get(balancer->url() + "pictures/big.jpg");
    ASSERT_TRUE(await(retry));
    ASSERT_FALSE(retry.failed()) << retry.error();
    EXPECT_EQ(retry.text(), bigPicture);
    engine::WebClient::setCurrent(nullptr);
}

} // namespace
} // namespace backend::test
