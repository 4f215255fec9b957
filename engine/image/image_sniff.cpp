/*
 * Picks the decoder for a picture from its leading bytes alone, so a file name plays no part, and
 * turns unrecognised data into an error text.
 */
#include "engine/image/image_codec.h"

#include <algorithm>
#include <array>

namespace engine {

ImageFileType sniffImageFileType(std::span<const std::uint8_t> bytes) {
    static constexpr std::array<std::uint8_t, 8> kPng{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    static constexpr std::array<std::uint8_t, 3> kJpeg{0xFF, 0xD8, 0xFF};
    // The size test comes first because std::equal reads as many bytes as the signature has.
    if (bytes.size() >= kPng.size() && std::equal(kPng.begin(), kPng.end(), bytes.begin()))
        return ImageFileType::Png;
    if (bytes.size() >= kJpeg.size() && std::equal(kJpeg.begin(), kJpeg.end(), bytes.begin()))
        return ImageFileType::Jpeg;
    return ImageFileType::Unknown;
}

DecodedImage decodeImage(std::span<const std::uint8_t> bytes) {
    switch (sniffImageFileType(bytes)) {
    case ImageFileType::Jpeg:
        return decodeJpeg(bytes);
    case ImageFileType::Png:
        return decodePng(bytes);
    case ImageFileType::Unknown:
        break;
    }
    // Only Unknown gets here, and empty input is Unknown too, so it gets its own message.
    if (bytes.empty()) return {nullptr, "image data is empty"};
    return {nullptr, "image data is neither JPEG nor PNG (" + std::to_string(bytes.size()) + " bytes)"};
}

} // namespace engine
