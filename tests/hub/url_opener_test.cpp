// The desktop's URL opener starts the browser program directly: the address reaches it as one
// argument, and nothing in it runs as a shell command.

#include "app/player/url_opener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(UrlOpener, TheAddressIsOneArgumentAndNeverACommand) {
    // The process id in the name keeps test runs at the same time apart.
    const fs::path dir = fs::temp_directory_path() / ("vestro_url_opener_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path opener = dir / "fake-browser";
    {
        std::ofstream script(opener);
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/got.tmp\"\n"
                  "mv \"$(dirname \"$0\")/got.tmp\" \"$(dirname \"$0\")/got\"\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    // A shell would run the $(touch …) part and create "pwned". Passed as a single argument, the
    // text arrives unchanged.
    const std::string url =
        "https://shop.example/p?q=1&x=$(touch " + (dir / "pwned").string() + ");echo 'a b'";
    ASSERT_TRUE(vestro::openInBrowser(url, opener.string()));
    // The opener may return before the program has finished, so the test waits up to five seconds
    // for the result.
    for (int i = 0; i < 500 && !fs::exists(dir / "got"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(dir / "got");
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "1|" + url);
    EXPECT_FALSE(fs::exists(dir / "pwned"));
    fs::remove_all(dir);
}

TEST(UrlOpener, AMissingProgramIsReportedNotThrown) {
    EXPECT_FALSE(vestro::openInBrowser("https://shop.example/", "/no/such/browser-program"));
}
