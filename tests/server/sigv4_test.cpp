// The presigned-address signer against the published example, and the checks of the verifier.

#include "server/sigv4.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

const SigV4Key exampleKey{"AKIAIOSFODNN7EXAMPLE", "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "us-east-1",
                          "s3"};
const std::string exampleHost = "examplebucket.s3.amazonaws.com";

PresignRequest exampleRequest() {
    return {"GET", exampleHost, "/test.txt", "20130524T000000Z", 86400};
}

QueryParams paramsOf(const std::string& query) {
    QueryParams params;
    std::size_t start = 0;
    while (start < query.size()) {
        auto end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        auto pair = query.substr(start, end - start);
        auto eq = pair.find('=');
        std::string value = pair.substr(eq + 1);
        // Only %2F occurs in these queries.
        for (auto at = value.find("%2F"); at != std::string::npos; at = value.find("%2F"))
            value.replace(at, 3, "/");
        params.emplace(pair.substr(0, eq), value);
        start = end + 1;
    }
    return params;
}

std::chrono::system_clock::time_point at(const char* amzDate) {
    return *parseAmzDate(amzDate);
}

TEST(SigV4, MatchesThePublishedPresignedExample) {
    EXPECT_EQ(presignQuery(exampleKey, exampleRequest()),
              "X-Amz-Algorithm=AWS4-HMAC-SHA256"
              "&X-Amz-Credential=AKIAIOSFODNN7EXAMPLE%2F20130524%2Fus-east-1%2Fs3%2Faws4_request"
              "&X-Amz-Date=20130524T000000Z&X-Amz-Expires=86400&X-Amz-SignedHeaders=host"
              "&X-Amz-Signature=aeeed9bbccd4d02ee5c0109b86d86835f995330da4c265957d157751f604d404");
}

TEST(SigV4, UriEncodingKeepsOnlyUnreservedCharacters) {
    EXPECT_EQ(uriEncode("AZaz09-._~", false), "AZaz09-._~");
    EXPECT_EQ(uriEncode("a b/c+d=é", false), "a%20b%2Fc%2Bd%3D%C3%A9");
    EXPECT_EQ(uriEncode("/bundles/a b/c", true), "/bundles/a%20b/c");
}

TEST(SigV4, AmzDatesRoundTripAndMalformedOnesAreRejected) {
    auto time = parseAmzDate("20210315T081245Z");
    ASSERT_TRUE(time);
    EXPECT_EQ(std::chrono::system_clock::to_time_t(*time), 1615795965);
    EXPECT_EQ(formatAmzDate(*time), "20210315T081245Z");
    for (const char* bad : {"", "20210315081245Z", "20210315T081245", "2021031xT081245Z", "20211315T081245Z",
                            "20210315T251245Z", "20210315T081245Z0", "20210230T000000Z", "20210315T08-145Z",
                            "-0210315T081245Z", "19691231T235959Z", "22010101T000000Z", "99991231T235959Z"})
        EXPECT_FALSE(parseAmzDate(bad)) << bad;
    EXPECT_TRUE(parseAmzDate("20240229T235959Z"));
    EXPECT_TRUE(parseAmzDate("22001231T235959Z"));
}

TEST(SigV4, VerifierAcceptsTheExampleWithinItsValidity) {
    QueryParams params = paramsOf(presignQuery(exampleKey, exampleRequest()));
    const std::pair<const char*, PresignCheck> times[] = {
        {"20130524T000000Z", PresignCheck::Valid},
        {"20130524T235959Z", PresignCheck::Valid},
        {"20130525T000000Z", PresignCheck::Valid}, // exactly signing time + expiry
        {"20130525T000001Z", PresignCheck::Expired},
        {"20130523T235000Z", PresignCheck::Valid}, // a client clock a little ahead
        {"20130523T230000Z", PresignCheck::NotYetValid},
    };
    for (const auto& [now, expected] : times)
        EXPECT_EQ(verifyPresigned(exampleKey, "GET", exampleHost, "/test.txt", params, at(now)), expected)
            << now;
}

TEST(SigV4, VerifierRefusesEveryChangedPart) {
    QueryParams good = paramsOf(presignQuery(exampleKey, exampleRequest()));
    auto now = at("20130524T120000Z");
    auto with = [&](const std::string& name, const std::string& value) {
        QueryParams p = good;
        p.erase(name);
        p.emplace(name, value);
        return p;
    };
    auto without = [&](const std::string& name) {
        QueryParams p = good;
        p.erase(name);
        return p;
    };
    QueryParams doubled = good;
    doubled.emplace("X-Amz-Signature", good.find("X-Amz-Signature")->second);
    QueryParams extra = good;
    extra.emplace("response-content-type", "text/html");

    const std::tuple<const char*, QueryParams, std::string, std::string, PresignCheck> cases[] = {
        {"signature", with("X-Amz-Signature", std::string(64, '0')), exampleHost, "/test.txt",
         PresignCheck::SignatureMismatch},
        {"expiry", with("X-Amz-Expires", "86401"), exampleHost, "/test.txt", PresignCheck::SignatureMismatch},
        {"date", with("X-Amz-Date", "20130524T000001Z"), exampleHost, "/test.txt",
         PresignCheck::SignatureMismatch},
        {"path", good, exampleHost, "/test2.txt", PresignCheck::SignatureMismatch},
        {"host", good, "otherbucket.s3.amazonaws.com", "/test.txt", PresignCheck::SignatureMismatch},
        {"extra parameter", extra, exampleHost, "/test.txt", PresignCheck::SignatureMismatch},
        {"credential", with("X-Amz-Credential", "AKIAOTHER/20130524/us-east-1/s3/aws4_request"), exampleHost,
         "/test.txt", PresignCheck::UnknownKey},
        {"credential date",
         with("X-Amz-Credential", "AKIAIOSFODNN7EXAMPLE/20130523/us-east-1/s3/aws4_request"), exampleHost,
         "/test.txt", PresignCheck::UnknownKey},
        {"algorithm", with("X-Amz-Algorithm", "AWS4-HMAC-SHA1"), exampleHost, "/test.txt",
         PresignCheck::Malformed},
        {"signed headers", with("X-Amz-SignedHeaders", "host;range"), exampleHost, "/test.txt",
         PresignCheck::Malformed},
        {"expiry over a week", with("X-Amz-Expires", "604801"), exampleHost, "/test.txt",
         PresignCheck::Malformed},
        {"expiry not a number", with("X-Amz-Expires", "9e9"), exampleHost, "/test.txt",
         PresignCheck::Malformed},
        {"missing signature", without("X-Amz-Signature"), exampleHost, "/test.txt", PresignCheck::Malformed},
        {"date past the clock's range", with("X-Amz-Date", "99991231T235959Z"), exampleHost, "/test.txt",
         PresignCheck::Malformed},
        {"two signatures", doubled, exampleHost, "/test.txt", PresignCheck::Malformed},
    };
    for (const auto& [what, params, host, path, expected] : cases)
        EXPECT_EQ(verifyPresigned(exampleKey, "GET", host, path, params, now), expected) << what;
    EXPECT_EQ(verifyPresigned(exampleKey, "HEAD", exampleHost, "/test.txt", good, now),
              PresignCheck::SignatureMismatch);
    SigV4Key otherSecret = exampleKey;
    otherSecret.secret += "x";
    EXPECT_EQ(verifyPresigned(otherSecret, "GET", exampleHost, "/test.txt", good, now),
              PresignCheck::SignatureMismatch);
}

} // namespace
} // namespace backend
