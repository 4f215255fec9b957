/*
 * Opens a font through FreeType and turns glyphs into coverage pixels and uvs in one shared atlas.
 * A glyph() call looks in the map first; on a miss it sets the size, renders, finds room on the
 * current shelf and copies the rows in. When there is no room, the atlas is wiped and filled
 * again, so uvs and Glyph references taken before then must be fetched anew; atlasResets() tells
 * when that happened. The face holds one pixel size at a time, so size-dependent queries go
 * through setSize() first.
 */
#include "engine/render/font.h"

#include "engine/core/log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <stdexcept>

namespace engine {

struct Font::Face {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // The face goes before the library that owns it. The null checks matter because a throwing
    // Font constructor still destroys this struct, perhaps half filled.
    ~Face() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

namespace {
constexpr int kPadding = 1;
}

Font::Font(const std::string& path, int atlasSize) : face_(std::make_unique<Face>()), path_(path) {
    if (FT_Init_FreeType(&face_->library) != 0)
        throw std::runtime_error("font " + path + ": FreeType init failed");
    if (FT_New_Face(face_->library, path.c_str(), 0, &face_->face) != 0)
        throw std::runtime_error("font " + path + ": cannot be opened as a font file");
    atlas_.width = atlasSize;
    atlas_.height = atlasSize;
    atlas_.pixels.assign(std::size_t(atlasSize) * std::size_t(atlasSize), 0);
}

// Defaulted here because the unique_ptr needs the complete Face type to delete it.
Font::~Font() = default;

void Font::setSize(int pixelSize) {
    // currentSize_ starts at 0 and callers pass at least 1, so the first call does reach FreeType.
    if (pixelSize == currentSize_) return;
    FT_Set_Pixel_Sizes(face_->face, 0, FT_UInt(pixelSize));
    currentSize_ = pixelSize;
}

FontMetrics Font::metrics(int pixelSize) {
    setSize(std::max(1, pixelSize));
    const FT_Size_Metrics& m = face_->face->size->metrics;
    // FreeType reports 26.6 fixed point, 64 units to a pixel: an ascender of 1216 becomes 19.0.
    return {float(m.ascender) / 64.0f, float(m.descender) / 64.0f, float(m.height) / 64.0f};
}

float Font::kerning(char32_t left, char32_t right, int pixelSize) {
    FT_Face face = face_->face;
    if (!FT_HAS_KERNING(face)) return 0.0f;
    setSize(std::max(1, pixelSize));
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, FT_ULong(left)), FT_Get_Char_Index(face, FT_ULong(right)),
                       FT_KERNING_DEFAULT, &delta) != 0)
        return 0.0f;
    return float(delta.x) / 64.0f;
}

bool Font::hasGlyph(char32_t codePoint) const {
    // Index 0 is the ".notdef" glyph, meaning that the face has no mapping for the code point.
    return FT_Get_Char_Index(face_->face, FT_ULong(codePoint)) != 0;
}

void Font::resetAtlas() {
    std::fill(atlas_.pixels.begin(), atlas_.pixels.end(), 0);
    glyphs_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    ++atlas_.revision;
    ++resets_;
    Log::write("font " + path_ + ": glyph atlas full, started afresh");
}

// Packs glyphs left to right on shelves as tall as their tallest glyph. With width 1024, shelfX_
// 1000 and w 30, 1031 is too far, so a shelf 20 high at 0 is closed and the next starts at 21.
bool Font::place(int w, int h, int& x, int& y) {
    if (w + kPadding > atlas_.width || h + kPadding > atlas_.height) return false;
    if (shelfX_ + w + kPadding > atlas_.width) {
        shelfY_ += shelfHeight_ + kPadding;
        shelfX_ = 0;
        shelfHeight_ = 0;
    }
    if (shelfY_ + h + kPadding > atlas_.height) return false;
    x = shelfX_;
    y = shelfY_;
    shelfX_ += w + kPadding;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

const Glyph& Font::glyph(char32_t codePoint, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    const auto key = std::make_pair(codePoint, pixelSize);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    setSize(pixelSize);
    Glyph g;
    FT_Face face = face_->face;
    const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(codePoint));
    // The empty glyph is stored too, so a failed load is not tried again until the atlas is reset.
    if (FT_Load_Glyph(face, index, FT_LOAD_RENDER) != 0) return glyphs_[key] = g;
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    g.advance = float(slot->advance.x) / 64.0f;
    g.bearing = {float(slot->bitmap_left), float(slot->bitmap_top)};
    g.size = {float(bitmap.width), float(bitmap.rows)};
    const int w = int(bitmap.width), h = int(bitmap.rows);
    if (w > 0 && h > 0) {
        int x = 0, y = 0;
        if (!place(w, h, x, y)) {
            resetAtlas();
            // The glyph that did not fit still has to be drawn; a size beyond the atlas is dropped.
            if (!place(w, h, x, y)) return glyphs_[key] = Glyph{{}, {}, g.bearing, g.advance};
        }
        // FreeType rows run top-down; the atlas stores them bottom-up.
        for (int row = 0; row < h; ++row) {
            // Source rows are pitch bytes apart, which can be more than w. With y 10 and h 3, row
            // 0 lands in atlas row 12 and row 2 in row 10.
            const std::uint8_t* src = bitmap.buffer + row * bitmap.pitch;
            std::uint8_t* dst =
                atlas_.pixels.data() + std::size_t(y + h - 1 - row) * std::size_t(atlas_.width) + x;
            std::copy(src, src + w, dst);
        }
        ++atlas_.revision;
        g.uv = {float(x) / float(atlas_.width), float(y) / float(atlas_.height),
                float(x + w) / float(atlas_.width), float(y + h) / float(atlas_.height)};
    }
    return glyphs_[key] = g;
}

} // namespace engine
