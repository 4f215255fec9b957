/*
 * Lays out short strings with real font files and checks where the glyphs land: alignment, line
 * breaks, wrapping in both reading directions, kerning and marks without width. The layout tests
 * share one font and compare layouts with each other or with the font's own metrics, so few
 * numbers are tied to a particular face. The two kinds of rectangle differ: the options take x, y,
 * width and height, while a glyph quad holds left, bottom, right and top, with y running up. The
 * font tests at the end build their own fonts, covering glyph coverage, a missing file and a full
 * atlas.
 */
#include "engine/render/font.h"
#include "engine/render/text_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace engine {
namespace {

class TextLayoutTest : public ::testing::Test {
  protected:
    // Loaded on first use and then kept, so the file is read once however many tests run. Glyphs
    // rasterised by one test are still there for the next.
    static Font& regular() {
        static Font font(kDefaultFontPath);
        return font;
    }
    // Starts from a value beyond any real position, so a layout without quads returns 1e9 and
    // fails a comparison plainly. The two helpers below work the same way.
    static float left(const TextLayout& l) {
        float x = 1e9f;
        for (const GlyphQuad& q : l.quads)
            x = std::min(x, q.rect.x);
        return x;
    }
    static float right(const TextLayout& l) {
        float x = -1e9f;
        for (const GlyphQuad& q : l.quads)
            x = std::max(x, q.rect.z);
        return x;
    }
    static float top(const TextLayout& l) {
        float y = -1e9f;
        for (const GlyphQuad& q : l.quads)
            y = std::max(y, q.rect.w);
        return y;
    }
};

TEST_F(TextLayoutTest, HorizontalAlignmentPlacesTheLineInTheRect) {
    TextLayoutOptions o;
    o.fontSize = 20;
    o.rect = {100, 0, 300, 40};
    o.align = HorizontalAlign::Left;
    const TextLayout l = layoutText(regular(), "Hello", o);
    o.align = HorizontalAlign::Center;
    const TextLayout c = layoutText(regular(), "Hello", o);
    o.align = HorizontalAlign::Right;
    const TextLayout r = layoutText(regular(), "Hello", o);
    ASSERT_EQ(l.quads.size(), 5u);
    const float width = l.lineWidths[0];
    EXPECT_GT(width, 40.0f);
    // The glyph's own left bearing may push its edge off the line's start, hence the 3 pixels of
    // slack. The next two checks compare the same letter in two layouts, where the bearing cancels
    // out.
    EXPECT_NEAR(left(l), 100.0f, 3.0f);
    EXPECT_NEAR(c.quads[0].rect.x - l.quads[0].rect.x, (300.0f - width) / 2, 1.0f);
    EXPECT_NEAR(r.quads[0].rect.x - l.quads[0].rect.x, 300.0f - width, 1.0f);
    EXPECT_LE(right(r), 400.0f + 1.0f);
}

TEST_F(TextLayoutTest, VerticalAlignmentAndLineBreaks) {
    TextLayoutOptions o;
    o.fontSize = 16;
    o.rect = {0, 0, 500, 200};
    o.verticalAlign = VerticalAlign::Top;
    const TextLayout two = layoutText(regular(), "Ab\nCd", o);
    ASSERT_EQ(two.lineWidths.size(), 2u);
    EXPECT_LE(top(two), 200.0f);
    EXPECT_GT(top(two), 200.0f - 16.0f);
    // The second line's glyphs sit one line height below the first line's.
    const float lineHeight = regular().metrics(16).lineHeight;
    EXPECT_NEAR(two.height, 2 * lineHeight, 0.01f);
    // The line break makes no quad, so quad 0 is "A" and quad 2 is "C". The two capitals are about
    // equally tall, so their tops differ by the line height.
    EXPECT_NEAR(two.quads[0].rect.w - two.quads[2].rect.w, lineHeight, 1.0f);

    o.verticalAlign = VerticalAlign::Bottom;
    const TextLayout bottom = layoutText(regular(), "Ab\nCd", o);
    // Moving from top to bottom alignment lowers the text by the room left over, 200 minus its
    // height.
    EXPECT_NEAR(top(bottom), top(two) - (200.0f - two.height), 1.0f);
}

TEST_F(TextLayoutTest, WrapBreaksAtSpacesToFitTheWidth) {
    TextLayoutOptions o;
    o.fontSize = 20;
    o.rect = {0, 0, 120, 300};
    o.wrap = true;
    const TextLayout l = layoutText(regular(), "one two three four five", o);
    EXPECT_GE(l.lineWidths.size(), 3u);
    for (float w : l.lineWidths)
        EXPECT_LE(w, 120.0f);
    // A single word wider than the rect overflows on its own line instead of being cut.
    const TextLayout wide = layoutText(regular(), "Incomprehensibilities", o);
    ASSERT_EQ(wide.lineWidths.size(), 1u);
    EXPECT_GT(wide.lineWidths[0], 120.0f);
    o.wrap = false;
    EXPECT_EQ(layoutText(regular(), "one two three four five", o).lineWidths.size(), 1u);
}

// Right-to-left text arrives in visual order and is read from its right end: the first line must
// hold the words at the right end, and the last line the words at the left.
TEST_F(TextLayoutTest, RightToLeftTextWrapsFromItsRightEnd) {
    TextLayoutOptions o;
    o.fontSize = 20;
    o.wrap = true;
    const auto widthOf = [&](const char* text) { return layoutText(regular(), text, o).lineWidths.at(0); };
    const float longWord = widthOf("mmmmmmmm"), shortPair = widthOf("i j"), longAndShort = widthOf("mmmmmmmm i");
    // One unit wider than the longer of the two pieces: either fits a line alone, but the long
    // word does not fit together with "i".
    o.rect = {0, 0, std::max(longWord, shortPair) + 1, 300};
    ASSERT_GT(longAndShort, o.rect.z) << "the long word and one short one must not share a line";

    const TextLayout leftToRight = layoutText(regular(), "mmmmmmmm i j", o);
    ASSERT_EQ(leftToRight.lineWidths.size(), 2u);
    EXPECT_FLOAT_EQ(leftToRight.lineWidths[0], longWord);
    EXPECT_FLOAT_EQ(leftToRight.lineWidths[1], shortPair);

    o.rightToLeft = true;
    // Filling from the right end, "j" and "i" share the first line and the long word is left for
    // the second. The order of lines is the reverse of the left-to-right result.
    const TextLayout rightToLeft = layoutText(regular(), "mmmmmmmm i j", o);
    ASSERT_EQ(rightToLeft.lineWidths.size(), 2u);
    EXPECT_FLOAT_EQ(rightToLeft.lineWidths[0], shortPair) << "the right end comes first";
    EXPECT_FLOAT_EQ(rightToLeft.lineWidths[1], longWord);
    // Without a need to wrap nothing changes.
    o.rect.z = 1000;
    EXPECT_EQ(layoutText(regular(), "mmmmmmmm i j", o).lineWidths.size(), 1u);
}

TEST_F(TextLayoutTest, KerningPullsPairsTogetherAndTheLineWidthCountsIt) {
    Font& f = regular();
    const float kern = f.kerning(U'A', U'V', 32);
    ASSERT_LT(kern, -0.5f) << "the face kerns A and V";
    TextLayoutOptions o;
    o.fontSize = 32;
    const TextLayout av = layoutText(f, "AV", o), v = layoutText(f, "V", o);
    ASSERT_EQ(av.quads.size(), 2u);
    const float a = f.glyph(U'A', 32).advance;
    // Subtracting where a lone V starts removes its bearing, which leaves the distance the pen
    // moved: A's advance plus the negative kerning.
    EXPECT_FLOAT_EQ(av.quads[1].rect.x - v.quads[0].rect.x, a + kern);
    EXPECT_FLOAT_EQ(av.lineWidths[0], a + f.glyph(U'V', 32).advance + kern);
    // Centred, the kerned line sits in the middle: equal room on both sides of the pen's travel.
    o.rect = {0, 0, 200, 40};
    o.align = HorizontalAlign::Center;
    const TextLayout centred = layoutText(f, "AV", o);
    // A quad begins at the pen position plus the glyph's bearing, so taking the bearing off gives
    // back where the pen started.
    const float start = centred.quads[0].rect.x - f.glyph(U'A', 32).bearing.x;
    EXPECT_NEAR(start, (200 - centred.lineWidths[0]) / 2, 0.5f);
}

TEST_F(TextLayoutTest, ZeroWidthMarksTakeNoSpace) {
    TextLayoutOptions o;
    o.fontSize = 20;
    const TextLayout plain = layoutText(regular(), "\uFEFB\uFE8E", o);
    // The same two letters with a zero-width space, a direction mark and a carriage return mixed
    // in. None of the three may add a quad or any width.
    const TextLayout marked = layoutText(regular(), "\uFEFB\uFEFF\uFE8E\u200F\r", o);
    EXPECT_EQ(plain.quads.size(), marked.quads.size());
    EXPECT_FLOAT_EQ(plain.lineWidths[0], marked.lineWidths[0]);
}

TEST(Fonts, DejaVuCoversArabicPresentationFormsAndHebrew) {
    Font font(kDefaultFontPath);
    for (char32_t c : {U'\uFE8E', U'\uFEA4', U'\uFEAE', U'\uFEFB', U'\u05D0', U'A'})
        EXPECT_TRUE(font.hasGlyph(c)) << int(c);
    EXPECT_FALSE(font.hasGlyph(U'\u4E00'));
    // A missing glyph still advances (the font's box), so the text keeps its shape.
    EXPECT_GT(font.glyph(U'\u4E00', 20).advance, 0.0f);
}

TEST(Fonts, BoldFaceIsWider) {
    Font regular(kDefaultFontPath), bold(kDefaultBoldFontPath);
    TextLayoutOptions o;
    o.fontSize = 24;
    EXPECT_GT(layoutText(bold, "Vestro", o).lineWidths[0], layoutText(regular, "Vestro", o).lineWidths[0]);
}

TEST(Fonts, MissingFileIsAnErrorNamingIt) {
    // The message has to be checked as well as the throw, so the exception is caught by hand.
    // `FAIL()` leaves the test if the constructor returns normally.
    try {
        Font font("/nonexistent/NoSuch.ttf");
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/NoSuch.ttf"), std::string::npos) << e.what();
    }
}

TEST(Fonts, AFullAtlasStartsAfreshAndKeepsRasterising) {
    // A 128-pixel atlas cannot hold 26 capitals at size 60, so it must be emptied at least once
    // along the way.
    Font font(kDefaultFontPath, 128);
    for (char32_t c = U'A'; c <= U'Z'; ++c)
        font.glyph(c, 60);
    EXPECT_GE(font.atlasResets(), 1);
    // Q may have been thrown out by a reset; asking again must give a glyph with a real size and a
    // real area in the atlas.
    const Glyph& g = font.glyph(U'Q', 60);
    EXPECT_GT(g.size.x, 0.0f);
    EXPECT_GT(g.uv.z, g.uv.x);
}

} // namespace
} // namespace engine
