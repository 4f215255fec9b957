// The one UTF-8 codec (text drawing and the right-to-left converter): one replacement per byte that
// starts no valid, shortest-form sequence, so the text after a stray byte stays readable.

#include "engine/core/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    const char* what;
    std::string bytes;
    std::u32string codePoints;
};

TEST(Utf8, DecodesValidAndReplacesInvalidBytes) {
    const std::vector<Case> cases = {
        {"ASCII", "az", U"az"},
        {"two bytes", "\xC3\xA9", {0xE9}},
        {"three bytes", "\xD9\x84\xEF\xBB\xBB", {0x0644, 0xFEFB}},
        {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
        {"invalid lead byte",
         "a\xFF"
         "b",
         {'a', 0xFFFD, 'b'}},
        {"continuation missing", "\xE2(x", {0xFFFD, '(', 'x'}},
        {"stray continuation byte",
         "a\x80"
         "b",
         {'a', 0xFFFD, 'b'}},
        {"overlong form", "\xC0\x80", {0xFFFD, 0xFFFD}},
        {"encoded surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"truncated at the end", "a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::utf8::decode(c.bytes), c.codePoints) << c.what;
}

TEST(Utf8, EncodesWhatItDecodes) {
    const std::string text = "a\xC3\xA9\xD9\x84\xEF\xBB\xBB\xF0\x9F\x98\x80";
    std::string out;
    engine::utf8::append(engine::utf8::decode(text), out);
    EXPECT_EQ(out, text);

    std::string bad;
    engine::utf8::append(std::u32string{0xD800, 0x110000}, bad);
    EXPECT_EQ(bad, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

} // namespace
