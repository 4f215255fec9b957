/*
 * Turns a UTF-8 string into positioned glyph quads. The text is decoded, split into paragraphs at
 * newlines and, if asked, wrapped into lines; layoutText then aligns the block and walks a pen
 * along each line. Measuring and wrapping work at a whole raster size, and a scale factor carries
 * the results to the requested font size, so widths must not be mixed between the two units.
 */
#include "engine/render/text_layout.h"

#include "engine/core/utf8.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Tabs are among the dropped characters and leave no gap: "a", tab, "b" is laid out as "ab".
bool skipped(char32_t c) {
    return (c < 0x20 && c != '\n') || c == 0xFEFF || (c >= 0x200B && c <= 0x200F);
}

struct Line {
    std::u32string text;
    float width = 0.0f;
};

// Pen travel over the text: the advances and the kerning between neighbours.
float advanceOf(Font& font, std::u32string_view text, int size) {
    float w = 0.0f;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0) w += font.kerning(text[i - 1], text[i], size);
        w += font.glyph(text[i], size).advance;
    }
    return w;
}

// Splits at each single space and keeps empty words, so repeated, leading and trailing spaces
// survive when the words are joined again: "a", two spaces, "b" gives "a", "" and "b". The <= lets
// an empty paragraph yield one empty word.
std::vector<std::u32string> wordsOf(const std::u32string& paragraph) {
    std::vector<std::u32string> words;
    std::size_t pos = 0;
    while (pos <= paragraph.size()) {
        std::size_t end = paragraph.find(U' ', pos);
        if (end == std::u32string::npos) end = paragraph.size();
        words.push_back(paragraph.substr(pos, end - pos));
        pos = end + 1;
    }
    return words;
}

// Width of `left` + space + `right`, with the kerning of the space with its neighbours.
float joinedWidth(Font& font, const Line& left, const Line& right, int size) {
    // Built from the known widths, so a growing line is not measured again for each word.
    float w = left.width + font.glyph(U' ', size).advance + right.width;
    if (!left.text.empty()) w += font.kerning(left.text.back(), U' ', size);
    if (!right.text.empty()) w += font.kerning(U' ', right.text.front(), size);
    return w;
}

// Greedy wrap: a word goes to the next line when it would cross the width. Right-to-left text in
// visual order is read from its right end, so its lines are filled from the last word backwards.
void wrapParagraph(Font& font, const std::u32string& paragraph, int size, float maxWidth, bool fromRight,
                   std::vector<Line>& lines) {
    std::vector<std::u32string> words = wordsOf(paragraph);
    if (fromRight) std::reverse(words.begin(), words.end());
    Line line;
    // Records whether the line has taken a word yet; testing line.text would lose a leading space,
    // whose word is empty.
    bool empty = true;
    for (const auto& text : words) {
        const Line word{text, advanceOf(font, text, size)};
        if (empty) {
            line = word;
            empty = false;
            continue;
        }
        // Reading from the right, the new word goes in front. With room for two words, "a b c"
        // gives the line "b c" and then "a".
        const float width = fromRight ? joinedWidth(font, word, line, size) : joinedWidth(font, line, word, size);
        // A width exactly equal to the limit still fits. The space at the break is dropped, and a
        // word too long for the limit stays whole on its own line.
        if (width > maxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line.text = fromRight ? word.text + U' ' + line.text : line.text + U' ' + word.text;
            line.width = width;
        }
    }
    lines.push_back(line);
}

std::vector<Line> breakLines(Font& font, const std::u32string& text, int size, float maxWidth, bool wrap,
                             bool rightToLeft) {
    std::vector<Line> lines;
    std::u32string paragraph;
    // A width of zero or less means no limit, so text aligned around a point is not wrapped.
    auto flushParagraph = [&] {
        if (!wrap || maxWidth <= 0.0f)
            lines.push_back({paragraph, advanceOf(font, paragraph, size)});
        else
            wrapParagraph(font, paragraph, size, maxWidth, rightToLeft, lines);
    };
    for (char32_t c : text) {
        if (c == '\n') {
            flushParagraph();
            paragraph.clear();
        } else if (!skipped(c)) {
            paragraph += c;
        }
    }
    // The last paragraph has no newline to end it. Empty text therefore gives one empty line, and
    // "a" followed by a newline gives two lines.
    flushParagraph();
    return lines;
}

} // namespace

TextLayout layoutText(Font& font, std::string_view utf8, const TextLayoutOptions& options) {
    TextLayout layout;
    // Size 14.4 is rasterised at 14 with a scale of about 1.029; sizes that round to 0 use 1.
    const int size = std::max(1, int(std::lround(options.fontSize)));
    const float scale = options.fontSize / float(size);
    const FontMetrics m = font.metrics(size);
    const float lineHeight = m.lineHeight * options.lineSpacing * scale;
    const glm::vec4 r = options.rect;

    // The rectangle's width is divided by the scale because lines are measured at the raster size.
    const std::vector<Line> lines = breakLines(font, engine::utf8::decode(utf8), size, r.z / scale, options.wrap, options.rightToLeft);
    layout.height = float(lines.size()) * lineHeight;
    // top is the upper edge of the text block. For a rectangle from y 0 to 100 and a block 40
    // high, Middle gives 70, so the block spans 30 to 70; a block higher than the rectangle sticks
    // out equally on both sides.
    float top = r.y + r.w;
    if (options.verticalAlign == VerticalAlign::Middle) top = r.y + (r.w + layout.height) * 0.5f;
    if (options.verticalAlign == VerticalAlign::Bottom) top = r.y + layout.height;

    // Whole-pixel pens keep small screen text crisp; it costs nothing at other scales.
    float baseline = std::round(top - m.ascender * scale);
    for (const Line& line : lines) {
        const float width = line.width * scale;
        layout.lineWidths.push_back(width);
        float x = r.x;
        if (options.align == HorizontalAlign::Center) x = r.x + (r.z - width) * 0.5f;
        if (options.align == HorizontalAlign::Right) x = r.x + r.z - width;
        float pen = std::round(x);
        char32_t previous = 0;
        for (char32_t c : line.text) {
            if (previous) pen += font.kerning(previous, c, size) * scale;
            previous = c;
            const Glyph g = font.glyph(c, size);
            // Glyphs without area, as spaces usually are, add no quad but still move the pen.
            if (g.size.x > 0 && g.size.y > 0) {
                const float x0 = pen + g.bearing.x * scale;
                const float y1 = baseline + g.bearing.y * scale;
                layout.quads.push_back({{x0, y1 - g.size.y * scale, x0 + g.size.x * scale, y1}, g.uv});
            }
            pen += g.advance * scale;
        }
        baseline -= lineHeight;
    }
    return layout;
}

} // namespace engine
