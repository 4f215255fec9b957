/*
 * Keeps a GL texture for each image or glyph atlas it is asked for and uploads pixels when the
 * source's revision differs from the one last sent. Images are keyed by address with a weak owner,
 * which lets purge() drop those that were destroyed. Atlases are keyed by address alone and stay
 * until the cache is destroyed. Both get() calls leave the texture bound to the active unit.
 */
#include "engine/render/gl_texture_cache.h"

namespace engine {
namespace {

// Returns with the new texture still bound to GL_TEXTURE_2D.
GLuint newTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The samplers filter between mipmap levels; a texture without them stops at its full size.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return id;
}

} // namespace

GlTextureCache::~GlTextureCache() {
    for (auto& [key, e] : textures_)
        glDeleteTextures(1, &e.id);
    for (auto& [key, e] : atlases_)
        glDeleteTextures(1, &e.id);
}

GLuint GlTextureCache::get(const TexturePtr& texture) {
    const Texture2D* key = texture.get();
    auto it = textures_.find(key);
    // A freed texture's address can come back for a new one: the weak owner tells them apart.
    if (it != textures_.end() && it->second.owner.lock() != texture) {
        glDeleteTextures(1, &it->second.id);
        textures_.erase(it);
        it = textures_.end();
    }
    // Revision 0 marks an entry that has had no upload, and size 0 leads the first one to allocate
    // storage.
    if (it == textures_.end()) it = textures_.emplace(key, Entry{texture, newTexture(), 0, 0, 0, {}}).first;
    Entry& e = it->second;
    glBindTexture(GL_TEXTURE_2D, e.id);
    if (e.revision != texture->revision()) {
        const GLenum format = texture->format() == PixelFormat::RGB24 ? GL_RGB : GL_RGBA;
        // Rows are packed without padding: an RGB row 3 pixels wide is 9 bytes, while GL's default
        // alignment of 4 would read 12.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        const bool first = e.revision == 0;
        // The same size and format let the pixels be replaced inside the existing storage.
        if (e.width == texture->width() && e.height == texture->height() && e.format == texture->format()) {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, texture->width(), texture->height(), format,
                            GL_UNSIGNED_BYTE, texture->pixels().data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, format == GL_RGB ? GL_RGB8 : GL_RGBA8, texture->width(),
                         texture->height(), 0, format, GL_UNSIGNED_BYTE, texture->pixels().data());
        }
        // Mipmaps are built for the first upload alone. After a later one the smaller levels still
        // show the old picture, so sampling is held to level 0.
        if (first) {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000); // before: it bounds what is built
            glGenerateMipmap(GL_TEXTURE_2D);
        } else {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        }
        // Size and format are kept with the revision so the next upload can tell whether the
        // storage still fits.
        e.revision = texture->revision();
        e.width = texture->width();
        e.height = texture->height();
        e.format = texture->format();
        ++uploads_;
    }
    return e.id;
}

GLuint GlTextureCache::get(const GlyphAtlas& atlas) {
    auto it = atlases_.find(&atlas);
    // Starts at 0 while a GlyphAtlas starts at revision 1, so a new atlas is uploaded at once.
    if (it == atlases_.end()) it = atlases_.emplace(&atlas, AtlasEntry{newTexture(), 0}).first;
    AtlasEntry& e = it->second;
    glBindTexture(GL_TEXTURE_2D, e.id);
    if (e.revision != atlas.revision) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // The whole atlas is sent again after a change, however few glyphs were added. Coverage
        // goes into the red channel, where the quad shader reads it.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlas.width, atlas.height, 0, GL_RED, GL_UNSIGNED_BYTE,
                     atlas.pixels.data());
        e.revision = atlas.revision;
        ++uploads_;
    }
    return e.id;
}

void GlTextureCache::purge() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // The GL name is deleted before the entry that holds it is erased.
        if (it->second.owner.expired()) {
            glDeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
