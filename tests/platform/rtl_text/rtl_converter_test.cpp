#include "platform/rtl_text.h"
#include "engine/core/utf8.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using engine::DigitStyle;
using engine::RtlConverter;
using engine::RtlOptions;

std::string hex(std::u32string_view text) {
    std::string out;
    char buf[16];
    for (char32_t c : text) {
        std::snprintf(buf, sizeof buf, "%04X ", static_cast<unsigned>(c));
        out += buf;
    }
    return out;
}

struct Case {
    const char* what;
    const char* input; // logical order, UTF-8
    RtlOptions options;
    std::u32string expected; // visual order, left to right
};

constexpr RtlOptions rtl{.digits = DigitStyle::FollowScript, .ltrContext = false};
constexpr RtlOptions rtlKeepDigits{.digits = DigitStyle::Keep, .ltrContext = false};
constexpr RtlOptions ltr{.digits = DigitStyle::FollowScript, .ltrContext = true};
constexpr RtlOptions ltrKeepDigits{.digits = DigitStyle::Keep, .ltrContext = true};

// Every expectation below is worked out by hand: the joining type of each letter (ArabicShaping.txt:
// D joins both sides, R joins only the letter before it, U never joins, T is skipped), which gives
// its form, looked up in the Arabic Presentation Forms charts; then the line is reversed for display
// except for runs of digits and Latin, which keep their order inside the reversed line.
const std::vector<Case> cases = {
    {"Arabic word",
     "مرحبا",
     rtl,
     // logical: م D initial FEE3 (next ر joins back), ر R final FEAE (it cannot join on), ح D initial
     // FEA3, ب D medial FE92, ا R final FE8E; visual is that reversed
     {0xFE8E, 0xFE92, 0xFEA3, 0xFEAE, 0xFEE3}},
    {"lam-alef isolated",
     "لا",
     rtl,
     // ل + ا with nothing before: LAM WITH ALEF ISOLATED FEFB
     {0xFEFB}},
    {"lam-alef final inside a word",
     "السلام",
     rtl,
     // ا R isolated FE8D (first letter); ل D initial FEDF (ا before it does not join on); س D medial
     // FEB4; ل + ا after a joining س: ligature final FEFC; م after ا (R): isolated FEE1
     {0xFEE1, 0xFEFC, 0xFEB4, 0xFEDF, 0xFE8D}},
    {"lam-alef with hamza",
     "لأن",
     rtl,
     // ل + أ alone: LAM WITH ALEF WITH HAMZA ABOVE ISOLATED FEF7; ن after أ (R): isolated FEE5
     {0xFEE5, 0xFEF7}},
    {"Arabic with a number",
     "صفحة 12",
     rtl,
     // ص initial FEBB, ف medial FED4, ح medial FEA4, ة R final FE94; the digits follow an Arabic letter
     // in a text with no Persian letter: Arabic-Indic 0661 0662, kept left to right at the left end
     {0x0661, 0x0662, 0x0020, 0xFE94, 0xFEA4, 0xFED4, 0xFEBB}},
    {"Arabic with a number, digits kept",
     "صفحة 12",
     rtlKeepDigits,
     // same shaping as above; digits stay ASCII
     {0x0031, 0x0032, 0x0020, 0xFE94, 0xFEA4, 0xFED4, 0xFEBB}},
    {"digit between Arabic words",
     "لدي 3 كتب",
     rtl,
     // ل initial FEDF, د R final FEAA, ي after د: isolated FEF1; 3 -> ٣ 0663; ك initial FEDB, ت medial
     // FE98, ب final FE90
     {0xFE90, 0xFE98, 0xFEDB, 0x0020, 0x0663, 0x0020, 0xFEF1, 0xFEAA, 0xFEDF}},
    {"leading digit takes the script of the letter after it",
     "1 مرحبا",
     rtl,
     // nothing before the 1, the next letter is Arabic: ١ 0661; the word as in the first case
     {0xFE8E, 0xFE92, 0xFEA3, 0xFEAE, 0xFEE3, 0x0020, 0x0661}},
    {"mark stays after its letter",
     "بَاب",
     rtl,
     // ب initial FE91, fatha 064E (T, skipped for joining), ا R final FE8E, ب after ا: isolated FE8F;
     // reversed, with the mark moved back behind its base for a left-to-right renderer
     {0xFE8F, 0xFE8E, 0xFE91, 0x064E}},
    {"brackets mirror",
     "(مرحبا)",
     rtl,
     // the closing bracket ends up at the left, so it is drawn as an opening one, and vice versa
     {0x0028, 0xFE8E, 0xFE92, 0xFEA3, 0xFEAE, 0xFEE3, 0x0029}},
    {"Persian word",
     "پنجره",
     rtl,
     // پ D initial FB58, ن medial FEE8, ج medial FEA0, ر R final FEAE, ه after ر: isolated FEE9
     {0xFEE9, 0xFEAE, 0xFEA0, 0xFEE8, 0xFB58}},
    {"Persian phrase with ژ ک ی",
     "ژاکت پشمی",
     rtl,
     // ژ R isolated FB8A, ا after ژ: isolated FE8D, ک D initial FB90, ت final FE96; پ initial FB58,
     // ش medial FEB8, م medial FEE4, ی (FARSI YEH) final FBFD
     {0xFBFD, 0xFEE4, 0xFEB8, 0xFB58, 0x0020, 0xFE96, 0xFB90, 0xFE8D, 0xFB8A}},
    {"Persian medial yeh and چ",
     "چای بیمار",
     rtl,
     // چ initial FB7C, ا final FE8E, ی after ا: isolated FBFC; ب initial FE91, ی medial FBFF, م medial
     // FEE4, ا final FE8E, ر after ا: isolated FEAD
     {0xFEAD, 0xFE8E, 0xFEE4, 0xFBFF, 0xFE91, 0x0020, 0xFBFC, 0xFE8E, 0xFB7C}},
    {"Persian with a number",
     "برگ 12",
     rtl,
     // ب initial FE91, ر final FEAE, گ after ر: isolated FB92; the text has گ so it is Persian:
     // Extended Arabic-Indic ۱۲ 06F1 06F2
     {0x06F1, 0x06F2, 0x0020, 0xFB92, 0xFEAE, 0xFE91}},
    {"Hebrew",
     "שלום עולם",
     rtl,
     // no shaping; ש ל ו ם / ע ו ל ם reversed as one right-to-left run
     {0x05DD, 0x05DC, 0x05D5, 0x05E2, 0x0020, 0x05DD, 0x05D5, 0x05DC, 0x05E9}},
    {"Hebrew with a number",
     "עמוד 12",
     rtl,
     // digits after a Hebrew letter stay ASCII
     {0x0031, 0x0032, 0x0020, 0x05D3, 0x05D5, 0x05DE, 0x05E2}},
    {"Latin inside Arabic",
     "مرحبا Vestro",
     rtl,
     // the Latin run keeps its order and goes to the left end of the right-to-left line
     {'V', 'e', 's', 't', 'r', 'o', 0x0020, 0xFE8E, 0xFE92, 0xFEA3, 0xFEAE, 0xFEE3}},
    {"Latin and digit inside Arabic",
     "تطبيق Vestro 2",
     rtl,
     // ت initial FE97, ط medial FEC4, ب medial FE92, ي medial FEF4, ق final FED6; the 2 follows Latin,
     // so it stays ASCII and belongs to the Latin run
     {'V', 'e', 's', 't', 'r', 'o', 0x0020, '2', 0x0020, 0xFED6, 0xFEF4, 0xFE92, 0xFEC4, 0xFE97}},
    {"Arabic inside a left-to-right line",
     "Vestro مرحبا",
     ltr,
     // the line reads left to right; only the Arabic word is reversed
     {'V', 'e', 's', 't', 'r', 'o', 0x0020, 0xFE8E, 0xFE92, 0xFEA3, 0xFEAE, 0xFEE3}},
    {"two lines stay two lines in order",
     "مرحبا\nلا",
     rtl,
     // each line converted on its own; the first line stays first
     {0xFE8E, 0xFE92, 0xFEA3, 0xFEAE, 0xFEE3, U'\n', 0xFEFB}},
    {"carriage return stays at the line end", "لا\r\nلا", rtl, {0xFEFB, U'\r', U'\n', 0xFEFB}},
    {"Arabic-Indic digits after Latin become ASCII",
     "Vestro ١٢",
     ltr,
     // the nearest letter before the digits is Latin
     {'V', 'e', 's', 't', 'r', 'o', 0x0020, '1', '2'}},
    {"Arabic-Indic digits after Latin, digits kept",
     "Vestro ١٢",
     ltrKeepDigits,
     // left as written, and still read left to right
     {'V', 'e', 's', 't', 'r', 'o', 0x0020, 0x0661, 0x0662}},
    {"pure Latin unchanged", "Hello world 2024", rtl, U"Hello world 2024"},
    {"pure Latin unchanged, left-to-right", "Hello world 2024", ltr, U"Hello world 2024"},
    {"empty text", "", rtl, U""},
    {"empty lines kept", "\n\n", rtl, U"\n\n"},
};

TEST(RtlConverter, ConvertsPhrasesToShapedVisualOrder) {
    RtlConverter converter;
    for (const Case& c : cases) {
        const std::u32string got = engine::utf8::decode(converter.convert(c.input, c.options));
        EXPECT_EQ(hex(got), hex(c.expected)) << c.what;
    }
}

// Reordering never crosses a line break: reversing the whole text would put the Hebrew line first.
TEST(RtlConverter, TwoLinesConvertLikeEachLineAlone) {
    RtlConverter converter;
    const std::string arabic = converter.convert("صفحة 12", rtl);
    const std::string hebrew = converter.convert("עמוד 12", rtl);
    EXPECT_EQ(converter.convert("صفحة 12\nעמוד 12", rtl), arabic + "\n" + hebrew);
}

TEST(RtlConverter, PersianLetterOnOneLineMakesEveryLinesDigitsPersian) {
    RtlConverter converter;
    const std::u32string got = engine::utf8::decode(converter.convert("صفحة 12\nژاکت", rtl));
    // first line as in the table, but with ۱۲ 06F1 06F2; second: ژ FB8A, ا FE8D, ک initial FB90, ت FE96
    const std::u32string expected = {0x06F1, 0x06F2, 0x0020, 0xFE94, 0xFEA4, 0xFED4,
                                     0xFEBB, U'\n',  0xFE96, 0xFB90, 0xFE8D, 0xFB8A};
    EXPECT_EQ(hex(got), hex(expected));
}

TEST(RtlConverter, KeepsScratchStateFromLeakingBetweenCalls) {
    RtlConverter converter;
    const std::string longFirst = converter.convert("تطبيق Vestro 2 مرحبا مرحبا مرحبا", rtl);
    EXPECT_EQ(engine::utf8::decode(converter.convert("لا", rtl)), std::u32string{0xFEFB});
    EXPECT_EQ(converter.convert("تطبيق Vestro 2 مرحبا مرحبا مرحبا", rtl), longFirst);
}

TEST(RtlConverter, KeepsAByteOrderMarkOfTheTextButDropsLigatureFillers) {
    RtlConverter converter;
    // U+FEFF written by the author is text; only the slot emptied by the ligature goes.
    const std::u32string got = engine::utf8::decode(converter.convert("\xEF\xBB\xBFلا", ltr));
    EXPECT_EQ(hex(got), hex(std::u32string{0xFEFF, 0xFEFB}));
}

TEST(RtlConverter, InvalidUtf8BecomesReplacementCharacters) {
    RtlConverter converter;
    EXPECT_EQ(engine::utf8::decode(converter.convert("ab\xFF", ltr)), (std::u32string{'a', 'b', 0xFFFD}));
}

} // namespace
