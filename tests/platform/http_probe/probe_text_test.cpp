/*
 * Checks the text rules of the probe without a server, by passing a status and a body straight in.
 * probeText turns them into the fixed-length result, and utf8PrefixBytes finds how many bytes the
 * first characters take. Lengths count UTF-8 characters, and short bodies are padded with NULs.
 */
#include "platform/http_probe.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

const std::string kPage =
    "<!DOCTYPE html><html itemscope itemtype=\"http://schema.org/WebPage\" lang=\"en\"><head>"
    "<title>Probe</title></head></html>";

std::string nuls(std::size_t n) {
    return std::string(n, '\0');
}

} // namespace

TEST(ProbeText, StatusDecidesWhetherTheBodyIsLookedAt) {
    struct Case {
        long status;
        bool kept;
    };
    // The pairs 199/200 and 298/299 pin both ends of the kept range.
    const Case cases[] = {{0, false},  {199, false}, {200, true},  {204, true},
                          {298, true}, {299, false}, {300, false}, {404, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(probeText(c.status, kPage), c.kept ? kPage.substr(0, 80) : "");
    }
}

TEST(ProbeText, ResultIsAlwaysTheWholeBufferOfEightyCharacters) {
    EXPECT_EQ(probeText(200, kPage).size(), 80u);
    EXPECT_EQ(probeText(200, "short"), "short" + nuls(75));
    EXPECT_EQ(probeText(200, ""), nuls(80)) << "an empty body is 80 NULs, not \"\"";
    EXPECT_EQ(probeText(200, std::string(80, 'x')), std::string(80, 'x'));
    EXPECT_EQ(probeText(200, std::string(81, 'x')), std::string(80, 'x'));
    // The third argument replaces the default length of 80.
    EXPECT_EQ(probeText(200, "abcdef", 4), "abcd");
}

TEST(ProbeText, CountsCharactersNotBytes) {
    const std::string e = "\xC3\xA9";             // é, two bytes
    const std::string shin = "\xD8\xB4";          // Arabic letter, two bytes
    const std::string emoji = "\xF0\x9F\x98\x80"; // four bytes
    EXPECT_EQ(probeText(200, e + e + "x", 2), e + e);
    // Three characters take 2 + 4 + 1 = 7 bytes.
    EXPECT_EQ(probeText(200, shin + emoji + "abc", 3), shin + emoji + "a");
    // Padding counts characters too: one letter plus two NULs makes three, though the string is
    // four bytes long.
    EXPECT_EQ(probeText(200, e, 3), e + nuls(2));
    // A byte that starts no sequence, or a sequence broken off, counts as one character.
    EXPECT_EQ(probeText(200,
                        "\xFF\xC3"
                        "A",
                        2),
              "\xFF\xC3");
}

// The result is a byte count, or npos while the text holds fewer whole characters than asked for.
// Two characters of "a" plus a two-byte letter give 3. Unlike probeText, which counts a broken-off
// sequence as a character, this reports it as unfinished.
TEST(Utf8PrefixBytes, TellsWhenMoreBytesAreNeeded) {
    EXPECT_EQ(utf8PrefixBytes("abc", 2), 2u);
    EXPECT_EQ(utf8PrefixBytes("abc", 3), 3u);
    EXPECT_EQ(utf8PrefixBytes("abc", 4), std::string::npos);
    EXPECT_EQ(utf8PrefixBytes("a\xC3\xA9", 2), 3u);
    EXPECT_EQ(utf8PrefixBytes("a\xC3", 2), std::string::npos) << "the second byte of \xC3\xA9 may still come";
    EXPECT_EQ(utf8PrefixBytes("", 0), 0u);
}
