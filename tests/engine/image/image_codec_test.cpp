/*
 * Checks the PNG and JPEG encoders and decoders for exact or close pixels, row order, format
 * conversion and error reports. Textures keep row 0 at the bottom while files start with the top
 * row, so both codecs must flip. A round trip alone would hide a flip missing on both sides, so
 * the row-order tests pair each of our codecs with stb's opposite one. Failed decoding is reported
 * in the result's error text, failed encoding as empty bytes plus a log line.
 */
#include "engine/core/log.h"
#include "engine/image/image_codec.h"

#include <gtest/gtest.h>

#include <stb_image.h>
#include <stb_image_write.h>

#include <cmath>
#include <cstdlib>
#include <memory>

using namespace engine;

namespace {

// Every pixel distinct in every channel, so a flipped, shifted or swapped row shows.
Texture2D patternTexture(int width, int height, PixelFormat format) {
    // Values stay below 256 up to 9 columns and 6 rows. Beyond that the casts wrap, for example x
    // = 9 gives 270, stored as 14, which turns the ramps into sharp edges.
    Texture2D t(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = t.at(x, y);
            p[0] = static_cast<std::uint8_t>(x * 30);
            p[1] = static_cast<std::uint8_t>(y * 50);
            p[2] = static_cast<std::uint8_t>(200 - x * 10 - y * 10);
            if (format == PixelFormat::RGBA32) p[3] = static_cast<std::uint8_t>(255 - x * 20 - y);
        }
    return t;
}

// Smooth content, as JPEG is meant for; sharp patterns would need a loose tolerance.
Texture2D gradientTexture(int width, int height, PixelFormat format) {
    // Width and height must be at least 2, since the ramps divide by width - 1 and height - 1 to
    // end exactly at 255.
    Texture2D t(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = t.at(x, y);
            p[0] = static_cast<std::uint8_t>(x * 255 / (width - 1));
            p[1] = static_cast<std::uint8_t>(y * 255 / (height - 1));
            p[2] = 128;
            // A constant alpha other than 255, which a JPEG can't carry. The comparison later
            // covers only the three colour channels.
            if (format == PixelFormat::RGBA32) p[3] = 77;
        }
    return t;
}

// Owns the pixels stb allocated and frees them with stb's own function. Rows count from the top,
// as in the file, unlike Texture2D::at.
struct StbImage {
    int width = 0, height = 0;
    std::unique_ptr<stbi_uc, void (*)(void*)> pixels{nullptr, stbi_image_free};
    // channels must be the count passed to stbDecode, because the row and pixel strides are
    // computed from it.
    const stbi_uc* at(int x, int row, int channels) const {
        return pixels.get() + (row * width + x) * channels;
    }
};

// stb converts to the requested number of channels; comp receives the file's own count and is not
// used. On failure pixels is null, so callers assert on it before reading.
StbImage stbDecode(const std::vector<std::uint8_t>& bytes, int channels) {
    StbImage img;
    int comp = 0;
    img.pixels.reset(stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &img.width,
                                           &img.height, &comp, channels));
    return img;
}

// Write callback for stb, with the output vector as its context. stb may deliver one file in
// several pieces, so this appends and the vector must start empty.
void appendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    out->insert(out->end(), static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
}

// Top-down pixels (as files hold them): the top half red, the bottom half blue.
std::vector<std::uint8_t> redOverBlue(int width, int height, int channels) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * channels), 0);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[static_cast<std::size_t>((row * width + x) * channels)];
            // Channel 0 is red and channel 2 is blue, so channels has to be 3 or 4 for the write
            // to stay within its pixel.
            p[row < height / 2 ? 0 : 2] = 255;
            if (channels == 4) p[3] = 255;
        }
    return pixels;
}

// Returns the largest difference over the first `channels` bytes; passing 3 for an RGBA pixel
// leaves its alpha out.
int maxChannelDifference(const std::uint8_t* a, const std::uint8_t* b, int channels) {
    int worst = 0;
    for (int c = 0; c < channels; ++c)
        worst = std::max(worst, std::abs(int(a[c]) - int(b[c])));
    return worst;
}

} // namespace

TEST(PngCodec, RoundTripIsExactInBothFormats) {
    for (PixelFormat format : {PixelFormat::RGB24, PixelFormat::RGBA32}) {
        SCOPED_TRACE(bytesPerPixel(format));
        // An RGB row of 7 pixels is 21 bytes, not a multiple of 4, so row padding added or skipped
        // by mistake would show.
        Texture2D original = patternTexture(7, 5, format);
        DecodedImage decoded = decodePng(encodePng(original));
        ASSERT_TRUE(decoded) << decoded.error;
        EXPECT_EQ(decoded.texture->format(), format);
        EXPECT_EQ(decoded.texture->width(), 7);
        EXPECT_EQ(decoded.texture->height(), 5);
        EXPECT_TRUE(std::ranges::equal(decoded.texture->pixels(), original.pixels()));
    }
}

TEST(PngCodec, FileRowsAreTopDownAndTextureRowsBottomUp) {
    // Our encoder, stb's decoder: the file's first row must be the texture's last row.
    Texture2D original = patternTexture(6, 4, PixelFormat::RGBA32);
    // Four rows: file row 0 must equal texture row 3, and file row 3 texture row 0.
    StbImage viaStb = stbDecode(encodePng(original), 4);
    ASSERT_TRUE(viaStb.pixels);
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 6; ++x)
            ASSERT_EQ(maxChannelDifference(viaStb.at(x, row, 4), original.at(x, 3 - row), 4), 0)
                << "x " << x << " file row " << row;

    // stb's encoder, our decoder.
    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> topDown = redOverBlue(4, 6, 3);
    // The last argument is the row stride in bytes, 4 pixels of 3 channels.
    ASSERT_TRUE(stbi_write_png_to_func(appendBytes, &file, 4, 6, 3, topDown.data(), 4 * 3));
    DecodedImage decoded = decodePng(file);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.texture->at(0, 5)[0], 255) << "top of the file is the last texture row";
    EXPECT_EQ(decoded.texture->at(0, 0)[2], 255) << "bottom of the file is texture row 0";
    EXPECT_EQ(decoded.texture->at(0, 0)[0], 0);
}

TEST(PngCodec, GreyPicturesExpandToRgbAndKeepAlpha) {
    const std::uint8_t grey[] = {10, 90, 170, 250};
    const std::uint8_t greyAlpha[] = {10, 1, 90, 2, 170, 3, 250, 4};
    std::vector<std::uint8_t> greyFile, greyAlphaFile;
    // Both files are 2 x 2, so the first two samples form the top row, which is texture row 1.
    ASSERT_TRUE(stbi_write_png_to_func(appendBytes, &greyFile, 2, 2, 1, grey, 2));
    ASSERT_TRUE(stbi_write_png_to_func(appendBytes, &greyAlphaFile, 2, 2, 2, greyAlpha, 4));

    DecodedImage g = decodePng(greyFile);
    ASSERT_TRUE(g) << g.error;
    EXPECT_EQ(g.texture->format(), PixelFormat::RGB24);
    // Sample 10 is the file's top-left pixel, and each colour channel must repeat it.
    const std::uint8_t* topLeft = g.texture->at(0, 1);
    EXPECT_EQ(topLeft[0], 10);
    EXPECT_EQ(topLeft[1], 10);
    EXPECT_EQ(topLeft[2], 10);

    DecodedImage ga = decodePng(greyAlphaFile);
    ASSERT_TRUE(ga) << ga.error;
    EXPECT_EQ(ga.texture->format(), PixelFormat::RGBA32);
    // Bottom right in the file: grey 250 with alpha 4, the last pair of the array.
    EXPECT_EQ(ga.texture->at(1, 0)[0], 250);
    EXPECT_EQ(ga.texture->at(1, 0)[3], 4);
}

TEST(JpegCodec, Quality75RoundTripStaysClose) {
    for (PixelFormat format : {PixelFormat::RGB24, PixelFormat::RGBA32}) {
        SCOPED_TRACE(bytesPerPixel(format));
        Texture2D original = gradientTexture(64, 48, format);
        std::vector<std::uint8_t> file = encodeJpeg(original, 75);
        ASSERT_EQ(sniffImageFileType(file), ImageFileType::Jpeg);
        DecodedImage decoded = decodeJpeg(file);
        ASSERT_TRUE(decoded) << decoded.error;
        // Format and size are asserted before the loop, which indexes both textures with the same
        // coordinates.
        ASSERT_EQ(decoded.texture->format(), PixelFormat::RGB24) << "JPEG has no alpha";
        ASSERT_EQ(decoded.texture->width(), 64);
        ASSERT_EQ(decoded.texture->height(), 48);
        double total = 0;
        int worst = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x) {
                // The alpha of an RGBA source has no counterpart in the decoded picture, so three
                // channels are compared.
                const int d = maxChannelDifference(decoded.texture->at(x, y), original.at(x, y), 3);
                worst = std::max(worst, d);
                total += d;
            }
        // The mean catches a shift over the whole picture, such as a wrong colour conversion; the
        // maximum catches damage confined to a few pixels.
        EXPECT_LT(total / (64 * 48), 3.0);
        EXPECT_LT(worst, 16);
    }
}

TEST(JpegCodec, QualityChangesTheFile) {
    Texture2D picture = patternTexture(40, 40, PixelFormat::RGB24);
    // The wrapped pattern is full of sharp detail, so the coarser quality has much to discard and
    // the sizes differ clearly.
    EXPECT_LT(encodeJpeg(picture, 75).size(), encodeJpeg(picture, 100).size());
    EXPECT_EQ(encodeJpeg(picture, 500), encodeJpeg(picture, 100)) << "quality is clamped to 100";
}

TEST(JpegCodec, FileRowsAreTopDownAndTextureRowsBottomUp) {
    // Our encoder, stb's decoder.
    Texture2D bottomBlue(16, 16, PixelFormat::RGB24);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            bottomBlue.at(x, y)[y < 8 ? 2 : 0] = 255;
    StbImage viaStb = stbDecode(encodeJpeg(bottomBlue, 90), 3);
    ASSERT_TRUE(viaStb.pixels);
    // Rows 2 and 13 lie well away from the colour edge between rows 7 and 8, where JPEG blurs.
    // Thresholds replace exact values because the format is lossy.
    EXPECT_GT(viaStb.at(4, 2, 3)[0], 200) << "file top row is red";
    EXPECT_GT(viaStb.at(4, 13, 3)[2], 200) << "file bottom row is blue";

    // stb's encoder, our decoder.
    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> topDown = redOverBlue(16, 16, 3);
    ASSERT_TRUE(stbi_write_jpg_to_func(appendBytes, &file, 16, 16, 3, topDown.data(), 90));
    // Goes through decodeImage, so recognising the file type is covered as well as the JPEG
    // decoder.
    DecodedImage decoded = decodeImage(file);
    ASSERT_TRUE(decoded) << decoded.error;
    // Texture row 13 is file row 2, in the red half; texture row 2 is file row 13, in the blue
    // half.
    EXPECT_GT(decoded.texture->at(4, 13)[0], 200);
    EXPECT_LT(decoded.texture->at(4, 13)[2], 60);
    EXPECT_GT(decoded.texture->at(4, 2)[2], 200);
}

TEST(JpegCodec, GreyPictureExpandsToRgb) {
    std::vector<std::uint8_t> grey(8 * 8, 140), file;
    ASSERT_TRUE(stbi_write_jpg_to_func(appendBytes, &file, 8, 8, 1, grey.data(), 95));
    DecodedImage decoded = decodeJpeg(file);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.texture->format(), PixelFormat::RGB24);
    const std::uint8_t* p = decoded.texture->at(3, 3);
    EXPECT_NEAR(p[0], 140, 2);
    // The value may drift by 2 through compression, but the three channels must be identical, or
    // grey would gain a tint.
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
}

TEST(ImageDecode, BadBytesGiveAnErrorNotATexture) {
    Texture2D picture = gradientTexture(32, 32, PixelFormat::RGB24);
    std::vector<std::uint8_t> png = encodePng(picture);
    std::vector<std::uint8_t> jpeg = encodeJpeg(picture, 75);
    std::vector<std::uint8_t> corruptPng = png;
    corruptPng[corruptPng.size() / 2] ^= 0xFF; // breaks the data chunk's checksum
    std::vector<std::uint8_t> oversized;
    std::vector<std::uint8_t> wideRow(20000 * 3, 0);
    // A well-formed file, so only its width can be the reason for refusal. A height of 1 keeps it
    // small.
    ASSERT_TRUE(stbi_write_png_to_func(appendBytes, &oversized, 20000, 1, 3, wideRow.data(), 20000 * 3));

    // errorMentions is a part of the message that shows which check refused the bytes. A bare
    // signature, for instance, must already count as PNG or JPEG and not as an unknown type.
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* errorMentions;
    };
    const Case cases[] = {
        {"empty", {}, "empty"},
        {"text", {'h', 'e', 'l', 'l', 'o'}, "neither JPEG nor PNG"},
        {"png signature only", {png.begin(), png.begin() + 8}, "PNG"},
        {"png cut in half", {png.begin(), png.begin() + static_cast<long>(png.size() / 2)}, "PNG"},
        {"png with a flipped byte", corruptPng, "PNG"},
        {"jpeg signature only", {0xFF, 0xD8, 0xFF}, "JPEG"},
        {"jpeg cut in half", {jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)}, "JPEG"},
        {"png too wide", oversized, "limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DecodedImage decoded = decodeImage(c.bytes);
        // A cut file must fail as a whole: a decoder that filled in the lost rows and returned a
        // picture would break these checks.
        EXPECT_FALSE(decoded);
        EXPECT_EQ(decoded.texture, nullptr);
        EXPECT_NE(decoded.error.find(c.errorMentions), std::string::npos) << decoded.error;
    }
}

TEST(ImageEncode, EmptyTextureGivesNoBytesAndNamesTheTexture) {
    Texture2D empty(0, 0, PixelFormat::RGB24);
    empty.name = "thumb-12";
    // Created before the encoders run, since their return value says only that there are no bytes;
    // the reason and the texture's name are in the log.
    LogCapture log;
    EXPECT_TRUE(encodeJpeg(empty, 75).empty());
    EXPECT_TRUE(encodePng(empty).empty());
    EXPECT_TRUE(log.contains("JPEG of texture 'thumb-12'"));
    EXPECT_TRUE(log.contains("PNG of texture 'thumb-12'"));
}
