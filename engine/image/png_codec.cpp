#include "engine/core/log.h"
#include "engine/image/image_codec.h"

#include <png.h>

// libpng's simplified API reports errors by return value (no longjmp), and a negative row stride
// tells it the rows are bottom-up, which is exactly Texture2D's layout.

namespace engine {
namespace {

png_int_32 bottomUpStride(const Texture2D& texture) {
    return -static_cast<png_int_32>(texture.stride());
}

} // namespace

DecodedImage decodePng(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return {nullptr, "PNG data is empty"};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return {nullptr, std::string("bad PNG: ") + image.message};
    if (image.width > static_cast<png_uint_32>(kMaxImageSide) ||
        image.height > static_cast<png_uint_32>(kMaxImageSide)) {
        png_image_free(&image);
        return {nullptr, "bad PNG: picture of " + std::to_string(image.width) + "x" +
                             std::to_string(image.height) + " exceeds the " + std::to_string(kMaxImageSide) +
                             " pixel limit"};
    }
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    auto texture = std::make_shared<Texture2D>(static_cast<int>(image.width), static_cast<int>(image.height),
                                               alpha ? PixelFormat::RGBA32 : PixelFormat::RGB24);
    if (!png_image_finish_read(&image, nullptr, texture->pixels().data(), bottomUpStride(*texture), nullptr))
        return {nullptr, std::string("bad PNG: ") + image.message};
    return {texture, {}};
}

std::vector<std::uint8_t> encodePng(const Texture2D& texture) {
    if (texture.width() <= 0 || texture.height() <= 0) {
        Log::write("cannot encode PNG of texture '" + texture.name + "': it is empty");
        return {};
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(texture.width());
    image.height = static_cast<png_uint_32>(texture.height());
    image.format = texture.format() == PixelFormat::RGBA32 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // A first guess a little above the raw size fits nearly every picture, so it is compressed once;
    // when it does not fit, libpng reports the size it needs and the second pass uses that.
    std::vector<std::uint8_t> out(texture.pixels().size() + texture.pixels().size() / 8 + 4096);
    for (int attempt = 0; attempt < 2; ++attempt) {
        png_alloc_size_t size = out.size();
        if (png_image_write_to_memory(&image, out.data(), &size, 0, texture.pixels().data(),
                                      bottomUpStride(texture), nullptr)) {
            out.resize(size);
            return out;
        }
        if (size <= out.size()) break; // a real error, not a short buffer
        out.resize(size);
        image.warning_or_error = 0;
    }
    Log::write("cannot encode PNG of texture '" + texture.name + "': " + image.message);
    return {};
}

} // namespace engine
