// The demo data folder: a catalogue the back end accepts, and real pictures for every product.

#include "server/catalogue.h"
#include "server/path_guard.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <set>

namespace backend {
namespace {

// Loads the demo catalogue with the back end's own loader, then reads every picture it names and
// decodes it with libjpeg or libpng, chosen by the end of the file name. Both decoders take the
// whole file as bytes in memory and answer with a plain bool, so one failed picture is reported by
// name and the loop goes on. All paths start at VESTRO_SOURCE_DIR.
const std::filesystem::path demo = std::filesystem::path(VESTRO_SOURCE_DIR) / "demo/backend";

struct JpegError {
    // Must stay the first member: error_exit gets a pointer to the manager and casts it back to
    // JpegError to reach jump.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Full decode, so a truncated or corrupt file fails and not only a bad header.
bool decodesAsJpeg(const std::string& bytes) {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    // libjpeg's own error_exit ends the process, and a replacement must not return, so this one
    // jumps to the setjmp below.
    error.manager.error_exit = [](j_common_ptr common) {
        std::longjmp(reinterpret_cast<JpegError*>(common->err)->jump, 1);
    };
    error.manager.emit_message = [](j_common_ptr, int) {};
    // setjmp gives 0 on the first pass and 1 when error_exit jumps back here, so this branch is
    // the failure path.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    std::vector<unsigned char> row(info.output_width * info.output_components);
    while (info.output_scanline < info.output_height) {
        unsigned char* rows[] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
    }
    bool ok = info.output_width > 0 && error.manager.num_warnings == 0;
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return ok;
}

bool decodesAsPng(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    // The format has to be set between begin and finish: with RGBA, PNG_IMAGE_SIZE counts 4 bytes
    // a pixel, so 10 by 10 needs 400.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
    bool ok = png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok && image.width > 0;
}

TEST(DemoData, CatalogueHasTwoBrandsThreeCategoriesAnd23Products) {
    Catalogue c = Catalogue::load(demo / "catalogue.json");
    EXPECT_EQ(c.brands().size(), 2u);
    EXPECT_EQ(c.categories("").size(), 3u);
    EXPECT_EQ(c.allProducts().size(), 23u);
    for (const auto& brand : c.brands())
        EXPECT_FALSE(c.products({brand.id, ""}).empty()) << brand.id;
}

TEST(DemoData, EveryNamedPictureIsASmallDecodablePicture) {
    Catalogue c = Catalogue::load(demo / "catalogue.json");
    // A product's main image may be listed among its images too; the set checks each name once.
    std::set<std::string> names;
    for (const auto& product : c.allProducts()) {
        names.insert(product.image);
        names.insert(product.images.begin(), product.images.end());
    }
    int pngs = 0;
    for (const auto& name : names) {
        auto bytes = readWholeFile(demo / "pictures" / name);
        ASSERT_TRUE(bytes) << name;
        EXPECT_LT(bytes->size(), 20000u) << name;
        // The length check comes first because size() - 4 would wrap around for a shorter name and
        // make substr throw.
        bool png = name.size() > 4 && name.substr(name.size() - 4) == ".png";
        pngs += png;
        EXPECT_TRUE(png ? decodesAsPng(*bytes) : decodesAsJpeg(*bytes)) << name;
    }
    EXPECT_GT(pngs, 0) << "the demo should exercise the png picture path too";
}

TEST(DemoData, HasABundleToSign) {
    auto bundle = readWholeFile(demo / "bundles/sample_bundle");
    ASSERT_TRUE(bundle);
    // A downloader keeps only answers of 100 bytes or more.
    EXPECT_GE(bundle->size(), 100u);
}

} // namespace
} // namespace backend
