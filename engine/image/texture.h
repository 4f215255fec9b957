#pragma once
// Texture2D: the engine's image asset, CPU pixels that the renderer uploads on demand.
// Rows are stored bottom-up (row 0 is the bottom row), as screen read-back delivers them;
// the codecs flip when decoding and encoding so files keep their usual top-down order.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

enum class PixelFormat { RGB24, RGBA32 };

inline int bytesPerPixel(PixelFormat f) { return f == PixelFormat::RGB24 ? 3 : 4; }

class Texture2D {
public:
    Texture2D(int width, int height, PixelFormat format);

    int width() const { return width_; }
    int height() const { return height_; }
    PixelFormat format() const { return format_; }
    int stride() const { return width_ * bytesPerPixel(format_); }

    std::span<std::uint8_t> pixels() { return pixels_; }
    std::span<const std::uint8_t> pixels() const { return pixels_; }
    /// Pointer to the first byte of pixel (x, y), y counted from the bottom. No bounds check.
    std::uint8_t* at(int x, int y) { return pixels_.data() + (y * width_ + x) * bytesPerPixel(format_); }
    const std::uint8_t* at(int x, int y) const {
        return pixels_.data() + (y * width_ + x) * bytesPerPixel(format_);
    }

    /// Tells the renderer that the pixels changed (the GPU copy is refreshed before the next draw).
    void apply() { ++revision_; }
    std::uint64_t revision() const { return revision_; }

    /// Changes the size and format; the pixels become black.
    void reinitialize(int width, int height, PixelFormat format);

    std::string name;

private:
    int width_;
    int height_;
    PixelFormat format_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t revision_ = 1;
};

using TexturePtr = std::shared_ptr<Texture2D>;

} // namespace engine
