/*
 * Sizes the texture's pixel storage, treating negative sides as zero and clearing every byte, and
 * raises the revision so that the renderer uploads it again.
 */
#include "engine/image/texture.h"

#include <algorithm>

namespace engine {

Texture2D::Texture2D(int width, int height, PixelFormat format) {
    reinitialize(width, height, format);
}

void Texture2D::reinitialize(int width, int height, PixelFormat format) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    format_ = format;
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * bytesPerPixel(format_), 0);
    ++revision_;
}

} // namespace engine
