#pragma once
// Image codecs: JPEG and PNG bytes to and from Texture2D (libjpeg-turbo and libpng).
// Files keep their rows top-down and textures bottom-up: the first row of a file is the last row
// (y = height - 1) of the texture. Bad bytes never crash: decoding returns an error text instead.

#include "engine/image/texture.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class ImageFileType { Unknown, Jpeg, Png };

/// Largest width or height a decode accepts; bigger pictures are refused rather than allocated.
inline constexpr int kMaxImageSide = 16384;

/// A decoded picture, or the reason the bytes could not be decoded.
struct DecodedImage {
    TexturePtr texture; ///< null on failure
    std::string error;  ///< empty on success
    explicit operator bool() const { return texture != nullptr; }
};

/// Tells JPEG and PNG apart by their signature bytes.
ImageFileType sniffImageFileType(std::span<const std::uint8_t> bytes);

/// Decodes JPEG or PNG bytes, whichever the signature says.
DecodedImage decodeImage(std::span<const std::uint8_t> bytes);

/// Decodes a JPEG into an RGB24 texture (grey pictures are expanded to RGB).
DecodedImage decodeJpeg(std::span<const std::uint8_t> bytes);

/// Decodes a PNG into RGBA32 when it has any transparency (alpha channel or tRNS), RGB24 otherwise.
DecodedImage decodePng(std::span<const std::uint8_t> bytes);

/// Encodes as baseline JPEG at quality 1..100 (clamped); alpha is dropped. Empty on failure (logged).
std::vector<std::uint8_t> encodeJpeg(const Texture2D& texture, int quality);

/// Encodes as 8-bit PNG keeping the texture's format (RGB or RGBA). Empty on failure (logged).
std::vector<std::uint8_t> encodePng(const Texture2D& texture);

} // namespace engine
