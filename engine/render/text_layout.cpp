#include "engine/render/text_layout.h"

#include "engine/core/utf8.h"

#include <cmath>

namespace engine {
namespace {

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

// Greedy wrap: a word goes to the next line when it would cross the width.
std::vector<Line> breakLines(Font& font, const std::u32string& text, int size, float maxWidth, bool wrap) {
    std::vector<Line> lines;
    std::u32string paragraph;
    auto flushParagraph = [&] {
        if (!wrap || maxWidth <= 0.0f) {
            lines.push_back({paragraph, advanceOf(font, paragraph, size)});
            return;
        }
        Line line;
        std::size_t pos = 0;
        while (pos <= paragraph.size()) {
            std::size_t end = paragraph.find(U' ', pos);
            if (end == std::u32string::npos) end = paragraph.size();
            const std::u32string word = paragraph.substr(pos, end - pos);
            const float wordWidth = advanceOf(font, word, size);
            if (line.text.empty()) {
                line = {word, wordWidth};
            } else {
                // The space between them and its kerning with the neighbours on either side.
                float joinedWidth = line.width + font.kerning(line.text.back(), U' ', size) +
                                    font.glyph(U' ', size).advance + wordWidth;
                if (!word.empty()) joinedWidth += font.kerning(U' ', word.front(), size);
                if (joinedWidth > maxWidth) {
                    lines.push_back(line);
                    line = {word, wordWidth};
                } else {
                    line.text += U' ';
                    line.text += word;
                    line.width = joinedWidth;
                }
            }
            pos = end + 1;
        }
        lines.push_back(line);
    };
    for (char32_t c : text) {
        if (c == '\n') {
            flushParagraph();
            paragraph.clear();
        } else if (!skipped(c)) {
            paragraph += c;
        }
    }
    flushParagraph();
    return lines;
}

} // namespace

TextLayout layoutText(Font& font, std::string_view utf8, const TextLayoutOptions& options) {
    TextLayout layout;
    const int size = std::max(1, int(std::lround(options.fontSize)));
    const float scale = options.fontSize / float(size);
    const FontMetrics m = font.metrics(size);
    const float lineHeight = m.lineHeight * options.lineSpacing * scale;
    const glm::vec4 r = options.rect;

    const std::vector<Line> lines = breakLines(font, engine::utf8::decode(utf8), size, r.z / scale, options.wrap);
    layout.height = float(lines.size()) * lineHeight;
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
