#pragma once
// GPU copies of Texture2D assets and glyph atlases, keyed by pointer and refreshed when the
// revision changes (renderer internal). Entries of textures that no longer exist are dropped by purge().
// A texture gets mipmaps at its first upload, so pictures drawn smaller than they are (product
// pictures in tiles, textures of far meshes) do not shimmer; one that changes afterwards is a
// streaming picture (video, the camera picture) and is sampled from its full-size level only, so a
// change costs one upload and no mipmap build.

#include "engine/image/texture.h"
#include "engine/render/font.h"
#include "engine/render/gl.h"

#include <memory>
#include <unordered_map>

namespace engine {

class GlTextureCache {
  public:
    GlTextureCache() = default;
    ~GlTextureCache();
    GlTextureCache(const GlTextureCache&) = delete;
    GlTextureCache& operator=(const GlTextureCache&) = delete;

    /// GL texture of `texture`, uploading it first if new or changed.
    GLuint get(const TexturePtr& texture);
    /// GL texture of a font's atlas (single channel), refreshed when the atlas changed.
    GLuint get(const GlyphAtlas& atlas);
    /// Deletes the GPU copies of textures that were destroyed.
    void purge();
    /// Uploads done since construction (to check that unchanged textures are not sent again).
    std::uint64_t uploads() const { return uploads_; }
    std::size_t size() const { return textures_.size() + atlases_.size(); }

  private:
    struct Entry {
        std::weak_ptr<Texture2D> owner;
        GLuint id = 0;
        std::uint64_t revision = 0;
        int width = 0, height = 0;
        PixelFormat format = PixelFormat::RGBA32;
    };
    struct AtlasEntry {
        GLuint id = 0;
        std::uint64_t revision = 0;
    };
    std::unordered_map<const Texture2D*, Entry> textures_;
    std::unordered_map<const GlyphAtlas*, AtlasEntry> atlases_;
    std::uint64_t uploads_ = 0;
};

} // namespace engine
