/*
 * Builds inputs for the renderer tests and judges the frames they produce. Textures here keep row
 * 0 at the bottom while PNG files run top-down, so both the writer and the golden comparison flip
 * rows. The comparison either rewrites the golden or loads it and takes the largest channel
 * difference of each pixel; the in-memory probes apply the same per-channel idea to single pixels.
 * The GPU context is one shared static object, resized on every request.
 */
#include "render_test_support.h"

#include <glm/common.hpp>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace engine::test {

// The first call creates the context and later calls reuse it, so a new size also changes the
// surface seen through references handed out earlier. It is made current on each call, ready for
// GPU work by the caller.
GpuContext& headlessContext(glm::ivec2 size) {
    static std::unique_ptr<GpuContext> context = createHeadlessContext(size);
    context->resize(size);
    context->makeCurrent();
    return *context;
}

// Integer division gives the cell of a pixel and the parity of the sum picks the colour. With
// cells = 4 and cell = 8 the texture is 32x32, and pixel (9, 3) lies in cell (1, 0), an odd sum,
// so it gets b.
TexturePtr checkerTexture(int cells, int cell, glm::u8vec4 a, glm::u8vec4 b) {
    const int n = cells * cell;
    auto t = std::make_shared<Texture2D>(n, n, PixelFormat::RGBA32);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const glm::u8vec4 c = ((x / cell + y / cell) % 2 == 0) ? a : b;
            std::uint8_t* p = t->at(x, y);
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return t;
}

TexturePtr solidTexture(int width, int height, glm::u8vec4 color) {
    auto t = std::make_shared<Texture2D>(width, height, PixelFormat::RGBA32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = t->at(x, y);
            p[0] = color.r, p[1] = color.g, p[2] = color.b, p[3] = color.a;
        }
    return t;
}

glm::ivec3 rgbAt(const Texture2D& t, int x, int y) {
    const std::uint8_t* p = t.at(x, y);
    return {p[0], p[1], p[2]};
}

::testing::AssertionResult near(glm::ivec3 actual, glm::ivec3 expected, int tolerance) {
    // The operands are signed ints, so a difference below zero does not wrap before abs.
    const glm::ivec3 d = glm::abs(actual - expected);
    if (d.x <= tolerance && d.y <= tolerance && d.z <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "colour (" << actual.x << ", " << actual.y << ", " << actual.z << "), expected (" << expected.x
           << ", " << expected.y << ", " << expected.z << ") within " << tolerance;
}

int countNear(const Texture2D& t, glm::ivec3 color, int tolerance) {
    int n = 0;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            n += bool(near(rgbAt(t, x, y), color, tolerance)) ? 1 : 0;
    return n;
}

bool writePng(const Texture2D& t, const std::string& path) {
    const int bpp = bytesPerPixel(t.format());
    // Row y is copied to row height - 1 - y: in a three-row texture, row 0 lands two strides into
    // the buffer.
    std::vector<std::uint8_t> topDown(t.pixels().size());
    for (int y = 0; y < t.height(); ++y)
        std::copy_n(t.at(0, y), t.stride(),
                    topDown.data() + std::size_t(t.height() - 1 - y) * std::size_t(t.stride()));
    return stbi_write_png(path.c_str(), t.width(), t.height(), bpp, topDown.data(), t.stride()) != 0;
}

std::string compareWithGolden(const Texture2D& frame, const std::string& name, int tolerance) {
    const std::string golden =
        std::string(VESTRO_SOURCE_DIR) + "/tests/engine/render/golden/" + name + ".png";
    const char* update = std::getenv("VESTRO_UPDATE_GOLDENS");
    if (update && std::string(update) == "1") {
        if (!writePng(frame, golden)) return "cannot write golden " + golden;
        return {};
    }
    int w = 0, h = 0, channels = 0;
    // The last argument asks stb_image for three channels whatever the file stores, which is why
    // the loop below steps by 3 and ignores the channels variable.
    std::unique_ptr<stbi_uc, void (*)(void*)> data(stbi_load(golden.c_str(), &w, &h, &channels, 3),
                                                   stbi_image_free);
    if (!data)
        return "golden " + golden +
               " is missing or unreadable (run with VESTRO_UPDATE_GOLDENS=1 to create it)";
    const std::string actualPath = std::string(VESTRO_BINARY_DIR) + "/" + name + ".actual.png";
    // Sizes must agree before the pixel loop, which uses one pair of coordinates for both images.
    if (w != frame.width() || h != frame.height()) {
        writePng(frame, actualPath);
        return "golden " + name + " is " + std::to_string(w) + "x" + std::to_string(h) + ", the frame " +
               std::to_string(frame.width()) + "x" + std::to_string(frame.height());
    }
    int bad = 0, worst = 0;
    glm::ivec2 first{-1};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // For a 64x64 golden, frame pixel (0, 0) is found in file row 63, at byte 63 * 64 * 3
            // = 12096.
            const stbi_uc* g = data.get() + (std::size_t(h - 1 - y) * std::size_t(w) + std::size_t(x)) * 3;
            const glm::ivec3 d = glm::abs(rgbAt(frame, x, y) - glm::ivec3(g[0], g[1], g[2]));
            const int m = std::max({d.x, d.y, d.z});
            worst = std::max(worst, m);
            if (m > tolerance) {
                if (bad++ == 0) first = {x, y};
            }
        }
    if (bad == 0) return {};
    writePng(frame, actualPath);
    return std::to_string(bad) + " pixels differ from golden " + name + " by more than " +
           std::to_string(tolerance) + " (worst " + std::to_string(worst) + ", first at " +
           std::to_string(first.x) + "," + std::to_string(first.y) + " from the bottom); frame written to " +
           actualPath;
}

std::string base64(const std::vector<std::uint8_t>& data) {
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 3) {
        // Packs up to three bytes into 24 bits, with absent bytes as zero. A lone byte 255 gives
        // 0xFF0000, whose top two sextets are 63 and 48, so the output is "/w==" once the two
        // absent places are padded.
        const std::uint32_t n = std::uint32_t(data[i]) << 16 | (i + 1 < data.size() ? data[i + 1] << 8 : 0) |
                                (i + 2 < data.size() ? data[i + 2] : 0);
        out += abc[n >> 18 & 63];
        out += abc[n >> 12 & 63];
        out += i + 1 < data.size() ? abc[n >> 6 & 63] : '=';
        out += i + 2 < data.size() ? abc[n & 63] : '=';
    }
    return out;
}

} // namespace engine::test
