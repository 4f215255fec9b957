// Every path that maps onto files refuses to leave its folder.

#include "tests/support/backend_process.h"
#include "fixture_data.h"

#include <gtest/gtest.h>

namespace backend::test {
namespace {

// Asks a running server for files beyond its two served folders and checks three things: the
// status is a refusal, no known file content comes back, and the refusal is logged.
TEST(Traversal, PathsOutsideTheServedFoldersAreRefusedAndLogged) {
    TempDir data;
    writeFixtureData(data);
    TempDir outside;
    outside.write("loot.jpg", "outside the data folder");
    // The link has a harmless name inside the pictures folder, so only following it shows that it
    // leads out. create_symlink throws without that folder, so the fixture data comes first.
    std::filesystem::create_symlink(outside.path() / "loot.jpg", data.path() / "pictures/link.jpg");
    BackendProcess server({"--data", data.path().string()});

    const std::string attempts[] = {
        "/pictures/../catalogue.json",
        "/pictures/%2e%2e/catalogue.json",
        "/pictures/..%2fcatalogue.json",
        "/pictures/..%2f..%2f..%2fetc%2fpasswd",
        "/pictures/x/../../secret.txt",
        "/pictures//etc/passwd",
        "/pictures/.hidden",
        "/pictures/..\\catalogue.json",
        "/pictures/link.jpg",
        "/bundles/../secret.txt",
        "/bundles/%2e%2e/secret.txt",
    };
    for (const auto& target : attempts) {
        // rawGet sends the target byte for byte, so dot segments and escapes reach the server as
        // written.
        std::string raw = rawGet(server.port(), target);
        ASSERT_FALSE(raw.empty()) << target;
        bool refused = raw.rfind("HTTP/1.1 403", 0) == 0 || raw.rfind("HTTP/1.1 404", 0) == 0 ||
                       raw.rfind("HTTP/1.1 400", 0) == 0;
        EXPECT_TRUE(refused) << target << "\n" << raw;
        for (const char* leaked : {"top secret", "outside the data folder", "\"products\"", "root:"})
            EXPECT_EQ(raw.find(leaked), std::string::npos) << target << " leaked " << leaked;
    }
    // The log comes through a pipe read on another thread, so wait for it.
    EXPECT_TRUE(server.waitForOutput("refused picture path outside the pictures folder"));
    EXPECT_TRUE(server.waitForOutput("refused bundle path outside the bundles folder"));
}

} // namespace
} // namespace backend::test
