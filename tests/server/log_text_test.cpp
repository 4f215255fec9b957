// Outside text in log lines: one call, one line, and only valid UTF-8.

#include "server/log_text.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

TEST(LogText, Utf8IsCheckedByTheRules) {
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain ascii", true},
        {"Éclair crème — 日本 🎉", true},
        {"\xff", false},
        {"caf\xc3", false},          // cut short
        {"\xc0\xaf", false},         // overlong "/"
        {"\xe0\x80\xaf", false},     // overlong "/"
        {"\xed\xa0\x80", false},     // a surrogate
        {"\xf4\x90\x80\x80", false}, // past U+10FFFF
        {"a\x80z", false},           // a lone continuation byte
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(isValidUtf8(text), valid) << escapeForLog(text);
}

TEST(LogText, ControlCharactersBackslashesAndBadBytesAreEscaped) {
    const std::pair<std::string, std::string> cases[] = {
        {"GET /a 200", "GET /a 200"},
        {"a\nGET /forged 200", "a\\x0aGET /forged 200"},
        {"a\r\nb\tc", "a\\x0d\\x0ab\\x09c"},
        {"back\\x0aslash", "back\\x5cx0aslash"},
        {"Éclair", "Éclair"},
        {"bad\xff\xfe"
         "end",
         "bad\\xff\\xfeend"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"del\x7f", "del\\x7f"},
    };
    for (const auto& [raw, logged] : cases) {
        EXPECT_EQ(escapeForLog(raw), logged);
        EXPECT_TRUE(isValidUtf8(escapeForLog(raw)));
    }
}

} // namespace
} // namespace backend
