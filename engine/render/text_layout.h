#pragma once
// Lays text out as glyph quads in pixels (y up): line breaks, word wrap and alignment in a rectangle.

#include "engine/render/font.h"
#include "engine/render/text_style.h"

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <string_view>
#include <vector>

namespace engine {

struct GlyphQuad {
    glm::vec4 rect; ///< x0, y0 (bottom), x1, y1 (top)
    glm::vec4 uv;   ///< as Glyph::uv
};

struct TextLayoutOptions {
    float fontSize = 14.0f;     ///< pixels; glyphs are rasterised at the nearest whole size
    glm::vec4 rect{0, 0, 0, 0}; ///< x, y (bottom), width, height; a zero size aligns around the point (x, y)
    HorizontalAlign align = HorizontalAlign::Left;
    VerticalAlign verticalAlign = VerticalAlign::Top;
    bool wrap = false; ///< break at spaces so that lines fit rect width (a longer word overflows)
    /// The text is right-to-left in visual order: wrapped from its right end, where it is read from.
    bool rightToLeft = false;
    float lineSpacing = 1.0f;
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    std::vector<float> lineWidths;
    float height = 0.0f; ///< lines × line height
};

/// Lays out UTF-8 text already in visual order. Zero-width marks (U+FEFF, U+200B..U+200F) and
/// control characters other than '\n' are skipped.
TextLayout layoutText(Font& font, std::string_view utf8, const TextLayoutOptions& options);

} // namespace engine
