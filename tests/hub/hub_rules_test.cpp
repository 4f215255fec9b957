// The hub's pure rules: favourites text, decimal ids, storage folders by platform, probe verdicts.

#include "hub/connectivity.h"
#include "hub/decimal_number.h"
#include "hub/favourites.h"
#include "hub/storage_paths.h"

#include <gtest/gtest.h>

namespace {

// Feeds the hub's rules with plain values, with no scene or host. The favourites are one string:
// ft, then f, the id and t$#$ for each entry. Each toggle works on the text the last one left, so
// a sequence shows that new entries go to the end, that whole entries are removed and that the
// bare ft remains when none is left. The other tests run tables of inputs through integer parsing,
// folder building, URL escaping and the verdict on a probe's text.
TEST(HubFavourites, ToggleSequencesRoundTrip) {
    struct Step {
        const char* id;
        const char* after;
        bool favourite;
    };
    struct Case {
        const char* name;
        const char* start;
        std::vector<Step> steps;
    };
    // The marks on both sides of an id keep similar ids apart: f1t$#$ does not occur in ftf12t$#$,
    // since a 2 follows the 1, and f12t$#$ does not occur in ftf112t$#$, since the f there is
    // followed by 11.
    const Case cases[] = {
        {"one favourite added and removed", "ft", {{"12", "ftf12t$#$", true}, {"12", "ft", false}}},
        {"1 is no prefix match of 12",
         "ftf12t$#$",
         {{"1", "ftf12t$#$f1t$#$", true}, {"12", "ftf1t$#$", false}, {"1", "ft", false}}},
        {"12 is no suffix match of 112",
         "ftf112t$#$",
         {{"12", "ftf112t$#$f12t$#$", true}, {"12", "ftf112t$#$", false}}},
        {"order of marking is kept",
         "ft",
         {{"7", "ftf7t$#$", true}, {"3", "ftf7t$#$f3t$#$", true}, {"7", "ftf3t$#$", false}}},
        {"a doubled entry goes at once", "ftf5t$#$f5t$#$", {{"5", "ft", false}}},
    };
    for (const auto& c : cases) {
        std::string text = c.start;
        for (const auto& s : c.steps) {
            auto t = hub::toggleFavourite(text, s.id);
            EXPECT_EQ(t.text, s.after) << c.name << ", toggling " << s.id;
            EXPECT_EQ(t.favourite, s.favourite) << c.name << ", toggling " << s.id;
            // Reads the mark back from the new text, so the returned flag and the stored text
            // cannot disagree unnoticed.
            EXPECT_EQ(hub::isFavourite(t.text, s.id), s.favourite) << c.name;
            text = t.text;
        }
    }
}

TEST(HubFavourites, CountAndFileName) {
    EXPECT_EQ(hub::favouriteCount(""), 0);
    EXPECT_EQ(hub::favouriteCount("ft"), 0);
    EXPECT_EQ(hub::favouriteCount("ftf12t$#$"), 1);
    EXPECT_EQ(hub::favouriteCount("ftf12t$#$f1t$#$f7t$#$"), 3);
    EXPECT_EQ(hub::favouritesFileName("1"), "loved1.txt");
}

TEST(HubDecimal, OnlyDecimalIntegersParse) {
    struct Case {
        const char* text;
        std::optional<int> value;
    };
    // Spaces around the number and a single sign are accepted, but the rest must be ASCII digits
    // to the end: 12a gives no value rather than 12. 99999999999 is above 2147483647, the largest
    // 32-bit int, and is refused instead of being wrapped or cut to the limit.
    const Case cases[] = {
        {"3", 3},
        {"0", 0},
        {"120", 120},
        {" 2 ", 2},
        {"+4", 4},
        {"-1", -1},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"12a", std::nullopt},
        {"0x1F", std::nullopt},
        {"1.5", std::nullopt},
        {"1e3", std::nullopt},
        {"+", std::nullopt},
        {"+-5", std::nullopt},
        {"--5", std::nullopt},
        {"99999999999", std::nullopt},
        {"٣", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hub::parseDecimalInt(c.text), c.value) << "'" << c.text << "'";
}

TEST(HubStoragePaths, FourPlatforms) {
    struct Case {
        engine::Platform platform;
        hub::StoragePaths want;
    };
    const std::string keep = "/data/user/0/com.vestro/files", app = "/data/app/vestro.apk";
    const Case cases[] = {
        {engine::Platform::Android,
         {keep + "/Resources/", "file://" + keep + "/Resources/", "jar:file://" + app + "!/assets/Resources/",
          keep + "/Resources/Cache/"}},
        {engine::Platform::IPhone,
         {keep + "/Resources/", "file://" + keep + "/Resources/", app + "/Raw/Resources/",
          keep + "/Resources/Cache/"}},
        {engine::Platform::MacDesktop,
         {app + "/Data/StreamingAssets/Resources/", "file:" + app + "/Data/StreamingAssets/Resources/",
          "file:" + app + "/Data/StreamingAssets/Resources/",
          app + "/Data/StreamingAssets/Resources/Cache/"}},
        {engine::Platform::Other,
         {app + "/StreamingAssets/Resources/", "file://" + app + "/StreamingAssets/Resources/",
          "file://" + app + "/StreamingAssets/Resources/", app + "/StreamingAssets/Resources/Cache/"}},
    };
    for (const auto& c : cases) {
        auto got = hub::storagePaths(c.platform, keep, app);
        const char* name = engine::platformName(c.platform);
        EXPECT_EQ(got.thumbTexPath, c.want.thumbTexPath) << name;
        EXPECT_EQ(got.offlinePath, c.want.offlinePath) << name;
        EXPECT_EQ(got.offlinePathSA, c.want.offlinePathSA) << name;
        EXPECT_EQ(got.cachePath, c.want.cachePath) << name;
    }
}

TEST(HubStoragePaths, PhonesEscapeTheCacheUrlDesktopsDoNot) {
    // Covers three kinds of escape: the space becomes %20, the percent sign itself %25, and é, two
    // bytes in UTF-8, becomes %C3%A9, one escape for each byte.
    const std::string keep = "/home/a b/100%/é";
    EXPECT_EQ(hub::storagePaths(engine::Platform::Android, keep, "/x").offlinePath,
              "file:///home/a%20b/100%25/%C3%A9/Resources/");
    EXPECT_EQ(hub::storagePaths(engine::Platform::IPhone, keep, "/x").offlinePath,
              "file:///home/a%20b/100%25/%C3%A9/Resources/");
    EXPECT_EQ(hub::storagePaths(engine::Platform::Other, "/x", "/app dir").offlinePath,
              "file:///app dir/StreamingAssets/Resources/");
    // The URL's own separators pass through, so a whole path can be escaped in one go and keep its
    // slashes.
    EXPECT_EQ(hub::escapeUri("a-z_0.9~:/?#[]@!$&'()*+,;="), "a-z_0.9~:/?#[]@!$&'()*+,;=");
    EXPECT_EQ(hub::escapeUri("<\"{|}\\^`>"), "%3C%22%7B%7C%7D%5C%5E%60%3E");
}

TEST(HubStoragePaths, FileUrlAddsTheSchemeOnlyToPlainPaths) {
    EXPECT_EQ(hub::fileUrl("/srv/StreamingAssets/Trackset/VestroPlus.dat"),
              "file:///srv/StreamingAssets/Trackset/VestroPlus.dat");
    EXPECT_EQ(hub::fileUrl("jar:file:///a.apk!/assets/x"), "jar:file:///a.apk!/assets/x");
    EXPECT_EQ(hub::fileUrl("file:///a/b"), "file:///a/b");
    // A colon alone does not make a scheme: here it comes after a slash, so the text still counts
    // as a plain path.
    EXPECT_EQ(hub::fileUrl("relative/with:colon"), "file://relative/with:colon");
}

TEST(HubConnectivity, Verdicts) {
    const std::string marker = "WebPage";
    std::string reached = "<html itemtype=\"http://schema.org/WebPage\">";
    // The text is 43 characters long, so 37 zero bytes follow it. The marker must still be found
    // in such a padded buffer.
    reached.resize(80, '\0');
    EXPECT_EQ(hub::judgeProbe("", marker), hub::ProbeVerdict::NoConnection);
    EXPECT_EQ(hub::judgeProbe(reached, marker), hub::ProbeVerdict::Reached);
    EXPECT_EQ(hub::judgeProbe("<html><title>Hotel login</title>", marker), hub::ProbeVerdict::Intercepted);
    EXPECT_EQ(hub::judgeProbe("anything", ""), hub::ProbeVerdict::Reached);
}

} // namespace
