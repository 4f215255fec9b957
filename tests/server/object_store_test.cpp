// Bundles in an S3-compatible store: the service hands out the store's own presigned addresses and
// its metadata; the store itself refuses an address that was changed or has expired.

#include "fixture_data.h"
#include "s3_test_store.h"
#include "server/digest.h"
#include "server/sigv4.h"
#include "tests/support/backend_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace backend::test {
namespace {

// Each test gets its own store, data folder and back-end process. Members are destroyed in reverse
// order, so the back end goes before the folder it was started on and the store it calls; keep
// backend declared last.
class ObjectStore : public ::testing::Test {
  protected:
    void SetUp() override {
        // The skip returns from SetUp before the back end exists, and the test body that would use
        // the null pointer does not run.
        if (!store.skipReason().empty()) GTEST_SKIP() << store.skipReason();
        writeFixtureData(data);
        // Uploaded the way any client of the store would, through an address presigned for PUT.
        auto put = client().Put(pathOf(presign("PUT", "bundles/sample_bundle", std::chrono::system_clock::now(), 60)),
                                bundleContent, "application/octet-stream");
        ASSERT_TRUE(put);
        ASSERT_EQ(put->status, 200) << put->body;
        // Only the access key's id goes into the settings file; the secret that signs is passed
        // through the environment below.
        auto settings = data.write("store.toml", "content_store = \"s3\"\ns3_endpoint = \"" + store.url() +
                                                     "\"\ns3_bucket = \"bundles\"\ns3_access_key_id = \"" +
                                                     S3TestStore::accessKeyId + "\"\n");
        backend = std::make_unique<BackendProcess>(
            std::vector<std::string>{"--data", data.path().string(), "--config", settings.string()},
            Env{{"VESTRO_ACCESS_KEY", accessKey}, {"VESTRO_S3_SECRET_KEY", S3TestStore::secretKey}});
    }

    std::string presign(const std::string& method, const std::string& path, std::chrono::system_clock::time_point when,
                        std::int64_t expires) const {
        PresignRequest request{method, store.url().substr(7, store.url().size() - 8), "/" + path,
                               formatAmzDate(when), expires};
        return store.url() + path + "?" + presignQuery({S3TestStore::accessKeyId, S3TestStore::secretKey}, request);
    }

    // Cuts by length alone, so the address must begin with the store's own. The store's closing
    // slash is kept as the first character of the path.
    std::string pathOf(const std::string& url) const { return url.substr(store.url().size() - 1); }
    httplib::Client client() const { return httplib::Client(store.url().substr(0, store.url().size() - 1)); }

    // Sends filepath into the form body as it stands, without percent-encoding. No answer gives a
    // null value, and a body that is not JSON gives a discarded one instead of an exception.
    nlohmann::json ask(const std::string& filepath) {
        auto res = backend->client().Post("/api/v2/getFileSignedUrl", "key=" + accessKey + "&filepath=" + filepath,
                                          "application/x-www-form-urlencoded");
        EXPECT_TRUE(res);
        if (!res) return {};
        EXPECT_EQ(res->status, 200) << res->body;
        return nlohmann::json::parse(res->body, nullptr, false);
    }

    S3TestStore store{"bundles"};
    TempDir data;
    std::string accessKey = generateAccessKey();
    std::unique_ptr<BackendProcess> backend;
};

TEST_F(ObjectStore, AddressesAreTheStoresAndItChecksThem) {
    auto answer = ask("sample_bundle");
    const auto& entry = answer["data"][0];
    std::string url = entry["url"];
    // rfind from position 0 can match only at the start, which makes this a prefix check.
    ASSERT_EQ(url.rfind(store.url() + "bundles/sample_bundle?", 0), 0u) << url;
    // The key id is followed by the slash of the credential scope, which a query carries as %2F.
    EXPECT_NE(url.find("X-Amz-Credential=S3RVER%2F"), std::string::npos) << url;
    EXPECT_EQ(entry["metadata"]["Key"], "sample_bundle");
    EXPECT_EQ(entry["metadata"]["Size"], bundleContent.size());
    EXPECT_EQ(entry["metadata"]["ETag"], "\"" + bundleMd5 + "\"");
    // 24 characters is the length of a UTC time with milliseconds, such as
    // 2021-03-15T08:12:45.007Z.
    EXPECT_EQ(entry["metadata"]["LastModified"].get<std::string>().size(), 24u);

    auto download = client().Get(pathOf(url));
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->body, bundleContent);

    // Refused by the store: a changed signature, the address used for another object, an expired one.
    std::string tampered = url;
    char& last = tampered.back();
    // A last character of '0' becomes '1' and anything else becomes '0', so the result differs
    // whatever the signature ended in.
    last = last == '0' ? '1' : '0';
    std::string otherObject = url;
    // 13 is the length of "sample_bundle". The first match is in the path, which the signature
    // covers, so the old signature no longer fits.
    otherObject.replace(otherObject.find("sample_bundle"), 13, "sample_bundlf");
    // Signed with the right keys but an hour ago for 60 seconds, so nothing except its age can get
    // it refused.
    std::string expired = presign("GET", "bundles/sample_bundle", std::chrono::system_clock::now() - std::chrono::hours(1), 60);
    for (const auto& bad : {tampered, otherObject, expired}) {
        auto res = client().Get(pathOf(bad));
        ASSERT_TRUE(res) << bad;
        EXPECT_EQ(res->status, 403) << bad << "\n" << res->body;
        EXPECT_NE(res->body, bundleContent);
    }
}

TEST_F(ObjectStore, AMissingObjectHasNoMetadataAndAStoreThatIsDownAnswers503) {
    // A JSON list in filepath asks for several objects at once. Answers keep the order of the
    // names, so index 1 is "nowhere".
    auto answer = ask("[\"sample_bundle\",\"nowhere\"]");
    EXPECT_EQ(answer["message"], "not found: nowhere");
    EXPECT_TRUE(answer["data"][1]["metadata"].is_null());
    // The missing object still gets a validly signed address, so the store answers 404 and not the
    // 403 of a bad signature.
    auto gone = client().Get(pathOf(answer["data"][1]["url"]));
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 404);

    // Stopped only after the back end has answered through it, so the 503 comes from losing the
    // store and not from a bad setup.
    store.stop();
    auto res = backend->client().Post("/api/v2/getFileSignedUrl", "key=" + accessKey + "&filepath=sample_bundle",
                                      "application/x-www-form-urlencoded");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    EXPECT_EQ(res->get_header_value("Retry-After"), "1");
}

} // namespace
} // namespace backend::test
