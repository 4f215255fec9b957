// The desktop's URL opener starts the browser program directly: the address reaches it as one
// argument, and nothing in it runs as a shell command.

#include "app/player/url_opener.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

TEST(UrlOpener, TheAddressIsOneArgumentAndNeverACommand) {
    const vestro::testing::TempFolder tmp("url-opener");
    const fs::path& dir = tmp.path();
    const fs::path opener = dir / "fake-browser";
    {
        // The stream closes at the end of this block, because Linux refuses to execute a file
        // still open for writing. The script renames its finished result to "got", so the wait
        // below can't see it half written.
        std::ofstream script(opener);
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$(dirname \"$0\")/got.tmp\"\n"
                  "mv \"$(dirname \"$0\")/got.tmp\" \"$(dirname \"$0\")/got\"\n";
    }
    fs::permissions(opener, fs::perms::owner_all);
    // Holds a space, quotes, &, ; and $(...). A shell would split it or create "pwned"; passed on
    // untouched, it arrives as one argument.
    const std::string url =
        "https://shop.example/p?q=1&x=$(touch " + (dir / "pwned").string() + ");echo 'a b'";
    ASSERT_TRUE(vestro::openInBrowser(url, opener.string()));
    // The script runs as a separate process, so allow it up to five seconds.
    for (int i = 0; i < 500 && !fs::exists(dir / "got"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(vestro::testing::readFile(dir / "got"), "1|" + url);
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST(UrlOpener, AMissingProgramIsReportedNotThrown) {
    EXPECT_FALSE(vestro::openInBrowser("https://shop.example/", "/no/such/browser-program"));
}
