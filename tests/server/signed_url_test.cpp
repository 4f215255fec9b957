// The signed-URL service and the content server: answer → signed address → bundle, and refusals.

#include "fixture_data.h"
#include "server/sigv4.h"
#include "tests/support/backend_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <ctime>

namespace backend::test {
namespace {

using nlohmann::json;

const std::string signingSecret = "test-signing-secret-" + std::to_string(std::time(nullptr));

class SignedUrls : public ::testing::Test {
  protected:
    SignedUrls() {
        writeFixtureData(data);
        // 2021-03-15T08:12:45.345Z
        timespec times[2] = {{1615795965, 345000000}, {1615795965, 345000000}};
        utimensat(AT_FDCWD, (data.path() / "bundles/sample_bundle").c_str(), times, 0);
        server = std::make_unique<BackendProcess>(
            std::vector<std::string>{"--data", data.path().string()},
            Env{{"VESTRO_ACCESS_KEY", accessKey}, {"VESTRO_SIGNING_SECRET", signingSecret}});
    }

    // The fields in the order the app sends them.
    httplib::Result post(const std::string& key, const std::string& filepath) {
        std::string body = "key=" + uriEncode(key, false) +
                           "&app=Vestro&version=V2&device=android&filepath=" + uriEncode(filepath, false);
        return server->client().Post("/api/v2/getFileSignedUrl", body, "application/x-www-form-urlencoded");
    }

    // Path and query of an absolute address on our server.
    std::string targetOf(const std::string& url) {
        EXPECT_EQ(url.rfind(server->url(), 0), 0u) << url;
        return url.substr(server->url().size() - 1);
    }

    SigV4Key testKey() const { return {"VESTROLOCALKEY", signingSecret, "us-east-1", "s3"}; }

    TempDir data;
    std::string accessKey = generateAccessKey();
    std::unique_ptr<BackendProcess> server;
};

TEST_F(SignedUrls, RoundTripFromAnswerToBundle) {
    auto res = post(accessKey, "sample_bundle");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    json answer = json::parse(res->body);
    EXPECT_EQ(answer["code"], 200);
    EXPECT_EQ(answer["success"], true);
    EXPECT_TRUE(answer["message"].is_string());
    ASSERT_EQ(answer["data"].size(), 1u);
    const json& metadata = answer["data"][0]["metadata"];
    EXPECT_EQ(metadata["Key"], "sample_bundle");
    EXPECT_EQ(metadata["LastModified"], "2021-03-15T08:12:45.345Z");
    EXPECT_EQ(metadata["ETag"], "\"" + bundleMd5 + "\"");
    EXPECT_TRUE(metadata["Size"].is_number_integer());
    EXPECT_EQ(metadata["Size"], bundleContent.size());
    EXPECT_EQ(metadata["StorageClass"], "STANDARD");
    EXPECT_TRUE(metadata["Owner"]["DisplayName"].is_string());
    EXPECT_TRUE(metadata["Owner"]["ID"].is_string());

    std::string url = answer["data"][0]["url"];
    for (const char* part : {"/bundles/sample_bundle?", "X-Amz-Algorithm=AWS4-HMAC-SHA256",
                             "X-Amz-Credential=", "X-Amz-Date=", "X-Amz-Expires=900",
                             "X-Amz-SignedHeaders=host", "X-Amz-Signature="})
        EXPECT_NE(url.find(part), std::string::npos) << part << " missing from " << url;
    auto download = server->client().Get(targetOf(url));
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->body, bundleContent);
    EXPECT_EQ(download->get_header_value("ETag"), "\"" + bundleMd5 + "\"");

    // Neither the access key, nor the signing secret, nor a signature may end up in the log.
    std::string signature = url.substr(url.find("X-Amz-Signature=") + 16);
    ASSERT_TRUE(server->waitForOutput("GET /bundles/sample_bundle"));
    std::string log = server->output();
    EXPECT_EQ(log.find(accessKey), std::string::npos);
    EXPECT_EQ(log.find(signingSecret), std::string::npos);
    EXPECT_EQ(log.find(signature), std::string::npos);
}

TEST_F(SignedUrls, ListFormAnswersEachNameAndUnknownNamesHaveNoMetadata) {
    auto res = post(accessKey, "[\"sample_bundle\", \"no_such_bundle\"]");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    json answer = json::parse(res->body);
    ASSERT_EQ(answer["data"].size(), 2u);
    EXPECT_EQ(answer["data"][0]["metadata"]["Key"], "sample_bundle");
    EXPECT_TRUE(answer["data"][1]["metadata"].is_null());
    EXPECT_NE(answer["message"].get<std::string>().find("no_such_bundle"), std::string::npos);

    // Signed like any other: the store answers the download itself, with 404.
    auto missing = server->client().Get(targetOf(answer["data"][1]["url"]));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_NE(missing->body.find("NoSuchKey"), std::string::npos);
}

TEST_F(SignedUrls, RequestsWithoutTheRightKeyOrNameAreRefused) {
    const std::tuple<std::string, std::string, int> cases[] = {
        {"_wrong" + accessKey.substr(6), "sample_bundle", 403},
        {"", "sample_bundle", 403},
        {accessKey + "x", "sample_bundle", 403},
        {accessKey, "", 400},
        {accessKey, "[\"sample_bundle\", 7]", 400},
        {accessKey, "[]", 400},
        {accessKey, "../catalogue.json", 403},
        {accessKey, "[\"sample_bundle\", \"../secret.txt\"]", 403},
        {accessKey, "bad\xff\xfename", 400},
        {accessKey, "[\"sample_bundle\", \"bad\xc3\"]", 400},
        {accessKey, "[\"\\ud800\"]", 400},
    };
    for (const auto& [key, filepath, status] : cases) {
        auto res = post(key, filepath);
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, status) << filepath;
        json answer = json::parse(res->body);
        EXPECT_EQ(answer["code"], status);
        EXPECT_EQ(answer["success"], false);
        EXPECT_TRUE(answer["data"].empty());
    }
    EXPECT_TRUE(server->waitForOutput("refused signed-URL request for a name outside the bundles folder"));
}

TEST_F(SignedUrls, TamperedAddressesAreRefused) {
    std::string url = json::parse(post(accessKey, "sample_bundle")->body)["data"][0]["url"];
    std::string target = targetOf(url);
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string t = target;
        auto at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? t : t.replace(at, from.size(), to);
    };
    auto signatureAt = target.find("X-Amz-Signature=") + 16;
    std::string flipped = target;
    flipped[signatureAt] = flipped[signatureAt] == '0' ? '1' : '0';
    data.write("bundles/other_bundle", bundleContent);
    const std::string tampered[] = {
        flipped,
        replaced("X-Amz-Expires=900", "X-Amz-Expires=9000"),
        replaced("/bundles/sample_bundle", "/bundles/other_bundle"),
        replaced("X-Amz-Signature=", "X-Amz-Signature=00"),
        target.substr(0, target.find("&X-Amz-Signature")),
        target + "&extra=1",
        "/bundles/sample_bundle",
        "/bundles/"
        "sample_bundle?X-Amz-Algorithm=AWS4-HMAC-SHA256&X-Amz-Credential=x&X-Amz-Date=99991231T235959Z"
        "&X-Amz-Expires=604800&X-Amz-SignedHeaders=host&X-Amz-Signature=00",
    };
    for (const auto& t : tampered) {
        auto res = server->client().Get(t);
        ASSERT_TRUE(res) << t;
        EXPECT_EQ(res->status, 403) << t;
    }
    // The same address presented under another host name no longer matches its signature.
    httplib::Headers otherHost{{"Host", "vestro.example"}};
    EXPECT_EQ(server->client().Get(target, otherHost)->status, 403);
    EXPECT_TRUE(
        server->waitForOutput("refused signed address for bundles/sample_bundle: signature does not match"));
}

TEST_F(SignedUrls, ExpiredAddressesAreRefusedAndFreshOnesSignedHereAreServed) {
    auto sign = [&](std::chrono::system_clock::time_point when, std::int64_t expires) {
        PresignRequest request{"GET", "127.0.0.1:" + std::to_string(server->port()), "/bundles/sample_bundle",
                               formatAmzDate(when), expires};
        return "/bundles/sample_bundle?" + presignQuery(testKey(), request);
    };
    auto now = std::chrono::system_clock::now();
    auto client = server->client();
    auto expired = client.Get(sign(now - std::chrono::hours(2), 900));
    ASSERT_TRUE(expired);
    EXPECT_EQ(expired->status, 403);
    EXPECT_NE(expired->body.find("expired"), std::string::npos);
    auto future = client.Get(sign(now + std::chrono::hours(2), 900));
    EXPECT_EQ(future->status, 403);

    // The test signs with the server's secret: the server agrees with an independent use of the signer.
    auto fresh = client.Get(sign(now - std::chrono::minutes(10), 900));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->status, 200);
    EXPECT_EQ(fresh->body, bundleContent);
}

TEST(SignedUrlService, AnswersServiceUnavailableWithoutAConfiguredKey) {
    TempDir data;
    writeFixtureData(data);
    BackendProcess server({"--data", data.path().string()});
    auto res = server.client().Post("/api/v2/getFileSignedUrl", "key=&filepath=sample_bundle",
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    EXPECT_TRUE(server.output().find("signed-URL service: no access key") != std::string::npos)
        << server.output();
}

TEST(SignedUrlService, ExpiryIsTakenFromTheSettings) {
    TempDir data;
    writeFixtureData(data);
    data.write("backend.toml", "url_expiry_minutes = 2\nsigning_key_id = \"DEMOKEY\"\n");
    BackendProcess server(
        {"--data", data.path().string(), "--config", (data.path() / "backend.toml").string()},
        {{"VESTRO_ACCESS_KEY", "_k"}});
    auto res = server.client().Post("/api/v2/getFileSignedUrl", "key=_k&filepath=sample_bundle",
                                    "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    std::string url = json::parse(res->body)["data"][0]["url"];
    EXPECT_NE(url.find("X-Amz-Expires=120&"), std::string::npos) << url;
    EXPECT_NE(url.find("X-Amz-Credential=DEMOKEY%2F"), std::string::npos) << url;
    EXPECT_EQ(server.client().Get(url.substr(server.url().size() - 1))->status, 200);
}

} // namespace
} // namespace backend::test
