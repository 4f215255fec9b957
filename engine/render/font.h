#pragma once
// Font: one FreeType face and the atlas its glyphs are rasterised into on first use.

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// Debian's DejaVu faces (fonts-dejavu-core): Latin, Hebrew and the Arabic presentation forms.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDefaultBoldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

struct Glyph {
    glm::vec4 uv{0.0f};      ///< u0, v0 (bottom), u1, v1 (top) in the atlas
    glm::vec2 size{0.0f};    ///< bitmap size, pixels
    glm::vec2 bearing{0.0f}; ///< left edge and top edge relative to the pen on the baseline, pixels
    float advance = 0.0f;    ///< pixels
};

struct FontMetrics {
    float ascender = 0.0f;   ///< pixels above the baseline
    float descender = 0.0f;  ///< pixels below the baseline (negative)
    float lineHeight = 0.0f; ///< baseline to baseline
};

/// Single-channel glyph atlas; rows bottom-up like textures.
struct GlyphAtlas {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint64_t revision = 1; ///< grows whenever pixels change
};

class Font {
  public:
    /// Opens a font file; throws std::runtime_error naming the file if FreeType cannot read it.
    explicit Font(const std::string& path, int atlasSize = 1024);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& path() const { return path_; }
    /// The glyph of a code point at a pixel size, rasterised into the atlas if new (a missing glyph is the
    /// font's ".notdef" box).
    const Glyph& glyph(char32_t codePoint, int pixelSize);
    FontMetrics metrics(int pixelSize);
    /// The face's kerning between two neighbouring code points at a pixel size (negative: closer).
    float kerning(char32_t left, char32_t right, int pixelSize);
    /// True if the face has a glyph of its own for the code point.
    bool hasGlyph(char32_t codePoint) const;
    const GlyphAtlas& atlas() const { return atlas_; }
    /// Times the atlas ran full and was started afresh (glyph uvs from before are then stale).
    int atlasResets() const { return resets_; }

  private:
    void setSize(int pixelSize);
    bool place(int w, int h, int& x, int& y);
    void resetAtlas();

    struct Face;
    std::unique_ptr<Face> face_;
    std::string path_;
    GlyphAtlas atlas_;
    std::map<std::pair<char32_t, int>, Glyph> glyphs_;
    int currentSize_ = 0;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;
    int resets_ = 0;
};

} // namespace engine
