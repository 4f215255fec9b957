// The request log: secrets hidden whatever their spelling, and client text never starts a line.

#include "fixture_data.h"
#include "tests/support/backend_process.h"

#include <gtest/gtest.h>

#include <sstream>

namespace backend::test {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(RequestLog, SecretParametersAreHiddenInAnyCase) {
    TempDir data;
    writeFixtureData(data);
    BackendProcess server({"--data", data.path().string()});
    auto res = server.client().Get("/api/productsCount?category=&APIKEY=s3cret1&apiKey=s3cret2&Key=s3cret3"
                                   "&x-amz-signature=s3cret4&X-AMZ-CREDENTIAL=s3cret5"
                                   "&X-Amz-Security-Token=s3cret6&brand=visible7");
    ASSERT_TRUE(res);
    ASSERT_TRUE(server.waitForOutput("visible7"));
    std::string log = server.output();
    for (const char* secret : {"s3cret1", "s3cret2", "s3cret3", "s3cret4", "s3cret5", "s3cret6"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
    EXPECT_NE(log.find("APIKEY=(hidden)"), std::string::npos) << log;
}

TEST(RequestLog, ANameWithANewlineCannotForgeALine) {
    TempDir data;
    writeFixtureData(data);
    BackendProcess server({"--data", data.path().string()}, {{"VESTRO_ACCESS_KEY", "_k"}});
    auto client = server.client();
    ASSERT_TRUE(client.Post("/api/v2/getFileSignedUrl",
                            "key=_k&filepath=..%2Fx%0D%0AFORGED%20POST%20/x%20200",
                            "application/x-www-form-urlencoded"));
    ASSERT_TRUE(server.waitForOutput("POST /api/v2/getFileSignedUrl"));
    std::string log = server.output();
    for (const auto& line : linesOf(log))
        EXPECT_NE(line.rfind("FORGED", 0), 0u) << "a line of its own:\n" << log;
    EXPECT_NE(log.find("refused signed-URL request for a name outside the bundles folder: "
                       "../x\\x0d\\x0aFORGED POST /x 200"),
              std::string::npos)
        << log;
}

} // namespace
} // namespace backend::test
