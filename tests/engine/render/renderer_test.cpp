/*
 * Checks the renderer from the outside: a test fills a DrawList, renders it on the shared headless
 * context, reads the pixels back and probes them or compares them with a golden image. The fixture
 * gives each test a new Renderer, so uploaded textures, font paths and statistics do not carry
 * over, while the context itself is reused and resized. Probes use screen pixels counted from the
 * bottom-left. Several tests change the list, a material or a texture between draws, and so also
 * check what the renderer keeps from one frame to the next.
 */
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {
namespace {

using test::countNear;
using test::near;
using test::rgbAt;

// Pure colours keep the other channels at 0 or 255, so a probe that hits the wrong item misses by
// far more than the tolerance.
const glm::ivec3 kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kBlack{0, 0, 0}, kWhite{255, 255, 255};

// Owns the renderer for one test and borrows the context, which outlives it. SetUp opens a 64x64
// surface, and a test that needs another size calls open again before drawing.
class RendererTest : public ::testing::Test {
  protected:
    // A second call resizes the shared context and replaces the renderer, dropping whatever the
    // earlier one had cached.
    void open(glm::ivec2 size) {
        context_ = &test::headlessContext(size);
        renderer_ = std::make_unique<Renderer>(*context_);
        size_ = size;
    }
    void SetUp() override { open({64, 64}); }

    // Reads the area given by size_, not the current size of the context. A test that resizes the
    // context directly must therefore call render and readPixels itself.
    TexturePtr draw(const DrawList& list) {
        renderer_->render(list);
        return renderer_->readPixels({0, 0, size_.x, size_.y});
    }

    // The matrix has a translation and no rotation, so the camera looks down -Z; placed at
    // positive z it faces a quad at the origin.
    static CameraView cameraAt(glm::vec3 position, glm::vec4 clear = {0, 0, 0, 1}) {
        CameraView c;
        c.cameraToWorld = glm::translate(glm::mat4(1.0f), position);
        c.clearColor = clear;
        return c;
    }

    // With the pivot at (0, 0), position is the lower-left corner, so box({48, 48}, {16, 16}, ...)
    // covers pixels 48 to 63 on both axes.
    static UiImage box(glm::vec2 position, glm::vec2 size, glm::vec4 color) {
        UiImage i;
        i.position = position;
        i.size = size;
        i.pivot = {0, 0};
        i.color = color;
        return i;
    }

    GpuContext* context_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    glm::ivec2 size_{0};
};

// --- goldens -------------------------------------------------------------------------------------

TEST_F(RendererTest, GoldenTexturedLitQuad) {
    DrawList list;
    list.cameras.push_back(cameraAt({0, 0, 2}, {0.1f, 0.1f, 0.2f, 1}));
    auto material = std::make_shared<Material>();
    material->mainTexture = test::checkerTexture(4, 8, {230, 40, 40, 255}, {240, 240, 240, 255});
    // The direction is the way the light travels. The quad turned by 35 degrees faces about (0.57,
    // 0, 0.82), so this light strikes its front at a slant.
    list.light.direction = {0.3f, -0.2f, -1.0f};
    list.meshes.push_back(
        {makeQuadMesh(), material,
         glm::rotate(glm::scale(glm::mat4(1.0f), glm::vec3(1.6f)), glm::radians(35.0f), {0, 1, 0})});
    const auto frame = draw(list);
    EXPECT_EQ(test::compareWithGolden(*frame, "textured_quad"), "");
}

TEST_F(RendererTest, GoldenUiImagesAtHalfFill) {
    DrawList list;
    list.screenClear = {0.2f, 0.2f, 0.2f, 1};
    // The bar spans x 4 to 60, so half fill ends at x = 32 and the probes at 10 and 50 fall on
    // either side. Its colour becomes 0.1 * 255 = 26, 204 and 51 in bytes.
    UiImage horizontal = box({4, 36}, {56, 20}, {0.1f, 0.8f, 0.2f, 1});
    horizontal.fill = FillMethod::Horizontal;
    horizontal.fillAmount = 0.5f;
    // The square spans x 12 to 40 and y 4 to 32, centred on (26, 18). The probes at x 16 and 36
    // sit ten pixels either side of that centre.
    UiImage radial = box({12, 4}, {28, 28}, {1, 1, 1, 1});
    // Both checker colours are far from the grey background, so the probe for "drawn" need not
    // know which cell it hits.
    radial.texture = test::checkerTexture(2, 4, {40, 90, 230, 255}, {250, 200, 40, 255});
    radial.fill = FillMethod::Radial360;
    radial.fillAmount = 0.5f;
    list.ui = {horizontal, radial};
    const auto frame = draw(list);
    EXPECT_EQ(test::compareWithGolden(*frame, "ui_image_half_fill"), "");
    // Half of the bar: its left half is green, its right half shows the background.
    EXPECT_TRUE(near(rgbAt(*frame, 10, 46), {26, 204, 51}, 3));
    EXPECT_TRUE(near(rgbAt(*frame, 50, 46), {51, 51, 51}, 3));
    // Radial from the bottom, clockwise: the left half of the square is drawn.
    EXPECT_FALSE(near(rgbAt(*frame, 16, 18), {51, 51, 51}, 3));
    EXPECT_TRUE(near(rgbAt(*frame, 36, 18), {51, 51, 51}, 3));
}

TEST_F(RendererTest, GoldenArabicLabel) {
    // Replaces the 64x64 setup before anything is drawn; the label's rect below fills this wider
    // surface.
    open({128, 64});
    DrawList list;
    UiText label;
    label.text = "\uFE8E\uFEA4\uFEAE"; // presentation forms, already in visual order
    label.fontSize = 40;
    label.rect = {0, 0, 128, 64};
    label.align = HorizontalAlign::Center;
    label.verticalAlign = VerticalAlign::Middle;
    label.color = {1, 1, 1, 1};
    list.ui.push_back(label);
    const auto frame = draw(list);
    EXPECT_EQ(test::compareWithGolden(*frame, "arabic_label"), "");
    // Still checks that glyphs appear when goldens are being rewritten, since compareWithGolden
    // then compares nothing. Tolerance 40 counts channels from 215 up, leaving out the darker
    // antialiased edges.
    EXPECT_GT(countNear(*frame, kWhite, 40), 80);
}

TEST_F(RendererTest, GoldenTextMesh) {
    open({128, 64});
    DrawList list;
    list.cameras.push_back(cameraAt({0, 0, 3}, {0.05f, 0.2f, 0.1f, 1}));
    TextMeshDraw text;
    text.text = "3D Text";
    text.characterSize = 1.0f;
    text.color = {1, 0.9f, 0.2f, 1};
    // Turning by -25 degrees about Y brings the +X side nearer to the camera, so the golden also
    // captures perspective across the text.
    text.model = glm::rotate(glm::mat4(1.0f), glm::radians(-25.0f), {0, 1, 0});
    list.textMeshes.push_back(text);
    const auto frame = draw(list);
    EXPECT_EQ(test::compareWithGolden(*frame, "text_mesh"), "");
}

// --- read-back -----------------------------------------------------------------------------------

TEST_F(RendererTest, ReadBackIsBottomUpAndTakesTheRectangleAsked) {
    DrawList list;
    list.ui = {box({0, 0}, {16, 16}, {1, 0, 0, 1}), box({48, 48}, {16, 16}, {0, 1, 0, 1})};
    const auto frame = draw(list);
    EXPECT_TRUE(near(rgbAt(*frame, 2, 2), kRed));     // bottom-left of the screen is row 0
    EXPECT_TRUE(near(rgbAt(*frame, 60, 60), kGreen)); // top-right
    EXPECT_TRUE(near(rgbAt(*frame, 2, 60), kBlack));
    EXPECT_EQ(frame->format(), PixelFormat::RGB24);

    // The rectangle starts at (40, 40), so part pixel (7, 7) is frame pixel (47, 47), one step
    // outside the green box.
    const auto part = renderer_->readPixels({40, 40, 24, 24});
    ASSERT_EQ(part->width(), 24);
    EXPECT_TRUE(near(rgbAt(*part, 0, 0), kBlack));
    EXPECT_TRUE(near(rgbAt(*part, 8, 8), kGreen)); // frame pixel (48, 48)
    EXPECT_TRUE(near(rgbAt(*part, 7, 7), kBlack));

    // A rectangle reaching past the frame keeps the outside black.
    const auto over = renderer_->readPixels({56, 56, 16, 16});
    // Pixel (4, 4) is frame pixel (60, 60), inside the green box; (12, 12) would be (68, 68),
    // beyond the 64-pixel frame.
    EXPECT_TRUE(near(rgbAt(*over, 4, 4), kGreen));
    EXPECT_TRUE(near(rgbAt(*over, 12, 12), kBlack));

    Texture2D target(32, 32, PixelFormat::RGBA32);
    // The 16x16 red area lands at x 10 to 25 and y 5 to 20 of the target. The probes take its
    // first and last pixel and the neighbour just left of it.
    ASSERT_TRUE(renderer_->readPixels({0, 0, 16, 16}, target, {10, 5}));
    EXPECT_TRUE(near(rgbAt(target, 10, 5), kRed));
    EXPECT_TRUE(near(rgbAt(target, 25, 20), kRed));
    EXPECT_TRUE(near(rgbAt(target, 9, 5), kBlack));
    // An RGBA target receives full alpha along with the copied colour.
    EXPECT_EQ(target.at(12, 12)[3], 255);
}

TEST_F(RendererTest, ReadBackEntirelyOutsideIsReported) {
    // An empty list still produces a 64x64 frame, which gives the rejected rectangle something to
    // be measured against.
    draw(DrawList{});
    LogCapture log;
    Texture2D target(8, 8, PixelFormat::RGB24);
    // Unlike a partial overlap, which succeeds with black outside, a rectangle with no overlap at
    // all returns false.
    EXPECT_FALSE(renderer_->readPixels({100, 100, 8, 8}, target));
    EXPECT_TRUE(log.contains("nothing of it lies inside the 64x64 frame"));
}

TEST_F(RendererTest, FrameFollowsTheSurfaceSize) {
    // Resizing behind the fixture's back leaves size_ at 64x64, which is why this test does not
    // use draw.
    context_->resize({40, 24});
    DrawList list;
    // The box covers x 30 to 39 and y 14 to 23, so it ends exactly on the top-right pixel of the
    // 40x24 frame.
    list.ui.push_back(box({30, 14}, {10, 10}, {1, 0, 0, 1}));
    renderer_->render(list);
    EXPECT_EQ(renderer_->frameSize(), glm::ivec2(40, 24));
    const auto frame = renderer_->readPixels({0, 0, 40, 24});
    EXPECT_TRUE(near(rgbAt(*frame, 39, 23), kRed));
    EXPECT_TRUE(near(rgbAt(*frame, 29, 13), kBlack));
}

TEST_F(RendererTest, UiItemsAreCutToTheirClipRectangle) {
    DrawList list;
    UiImage tile = box({0, 0}, {64, 64}, {1, 0, 0, 1});
    // The clip is position then size and keeps x 0 to 31 and y 16 to 47. The black probes lie to
    // the right of it, below it and above it.
    tile.clip = {0, 16, 32, 32}; // a scroll view over part of the screen
    UiImage unclipped = box({48, 0}, {16, 8}, {0, 1, 0, 1});
    list.ui = {tile, unclipped};
    const auto frame = draw(list);
    EXPECT_TRUE(near(rgbAt(*frame, 10, 30), kRed));
    EXPECT_TRUE(near(rgbAt(*frame, 40, 30), kBlack));
    EXPECT_TRUE(near(rgbAt(*frame, 10, 10), kBlack));
    EXPECT_TRUE(near(rgbAt(*frame, 10, 50), kBlack));
    EXPECT_TRUE(near(rgbAt(*frame, 56, 4), kGreen)); // the next item is not cut
}

TEST_F(RendererTest, GuiRectanglesHaveTheirOriginTopLeft) {
    DrawList list;
    // GUI rows 0 to 8 from the top are screen rows 56 to 63 from the bottom, so row 62 is red and
    // row 54 is not.
    list.gui.push_back(GuiTexture{{0, 0, 16, 8}, test::solidTexture(2, 2, {255, 0, 0, 255}), {1, 1, 1, 1}});
    GuiLabel label;
    label.text.text = "I";
    label.text.fontSize = 20;
    label.text.rect = {40, 40, 24, 24};
    label.text.color = {0, 1, 0, 1};
    list.gui.push_back(label);
    const auto frame = draw(list);
    EXPECT_TRUE(near(rgbAt(*frame, 2, 62), kRed));
    EXPECT_TRUE(near(rgbAt(*frame, 2, 54), kBlack));
    // The label's rect spans GUI y 40..64, which is the bottom of the screen.
    int green = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 40; x < 64; ++x)
            green += bool(near(rgbAt(*frame, x, y), kGreen, 60)) ? 1 : 0;
    EXPECT_GT(green, 10);
    // Equal counts mean that no green pixel lies outside the label's rect.
    EXPECT_EQ(countNear(*frame, kGreen, 60), green);
}

// --- textures and materials ----------------------------------------------------------------------

TEST_F(RendererTest, TexturesUploadOnceAndAgainAfterApply) {
    auto texture = test::solidTexture(4, 4, {255, 0, 0, 255});
    DrawList list;
    UiImage image = box({0, 0}, {64, 64}, {1, 1, 1, 1});
    image.texture = texture;
    list.ui.push_back(image);
    EXPECT_TRUE(near(rgbAt(*draw(list), 32, 32), kRed));
    // Taken after the first draw, so the count already includes the initial upload and later
    // checks measure the change from here.
    const auto uploads = renderer_->textureUploads();
    draw(list);
    EXPECT_EQ(renderer_->textureUploads(), uploads);

    // Steps by four bytes per RGBA pixel, clearing red and setting blue, which turns the texture
    // blue in memory while the GPU copy stays red.
    for (std::size_t i = 0; i < texture->pixels().size(); i += 4)
        texture->pixels()[i] = 0, texture->pixels()[i + 2] = 255;
    EXPECT_TRUE(near(rgbAt(*draw(list), 32, 32), kRed)) << "changed pixels show only after apply()";
    texture->apply();
    EXPECT_TRUE(near(rgbAt(*draw(list), 32, 32), kBlue));
    // Exactly one upload was added: the draw made before apply() must not count.
    EXPECT_EQ(renderer_->textureUploads(), uploads + 1);

    // A new texture of another size at the same draw replaces the old GPU copy.
    list.ui[0] = image;
    // The list holds a variant with its own copy of the image, so the texture is swapped there and
    // not in the local variable.
    std::get<UiImage>(list.ui[0]).texture = test::solidTexture(8, 2, {0, 255, 0, 255});
    EXPECT_TRUE(near(rgbAt(*draw(list), 32, 32), kGreen));
}

TEST_F(RendererTest, PicturesDrawnSmallerAreFilteredNotAliased) {
    // A one-pixel checker at a little under half its size: sampled from the full-size level it
    // beats into stripes from black to white; filtered from its mipmaps it is an even grey.
    DrawList list;
    // 32 texels squeezed into 15 pixels is a scale of about 0.47. The box covers pixels 8 to 22,
    // and the loop reads 10 to 20 to stay clear of its edges.
    UiImage image = box({8, 8}, {15, 15}, {1, 1, 1, 1});
    image.texture = test::checkerTexture(32, 1, {0, 0, 0, 255}, {255, 255, 255, 255});
    list.ui.push_back(image);
    const auto frame = draw(list);
    int darkest = 255, brightest = 0;
    for (int y = 10; y < 21; ++y)
        for (int x = 10; x < 21; ++x) {
            darkest = std::min(darkest, rgbAt(*frame, x, y).r);
            brightest = std::max(brightest, rgbAt(*frame, x, y).r);
        }
    // An even mix of black and white is about 127, so the bounds of 100 and 155 allow some ripple
    // but no stripes. Red alone is enough because the checker is grey.
    EXPECT_GT(darkest, 100);
    EXPECT_LT(brightest, 155);
}

TEST_F(RendererTest, MaterialMainTextureAndOffsetChangeWhatMeshesShow) {
    CameraView camera = cameraAt({0, 0, 1});
    camera.projection = Projection::Orthographic;
    camera.orthographicSize = 0.5f;
    // Left half red, right half blue, two texels each so filtering leaves the quarters pure.
    auto halves = std::make_shared<Texture2D>(4, 1, PixelFormat::RGBA32);
    // At u = 0.2 the sample sits at texel 0.8, between the red centres 0.5 and 1.5, so filtering
    // mixes red with red. An offset of 0.5 moves it to 2.8, between the two blue centres. The
    // pixels are filled before the first draw, so no apply() is needed.
    const std::uint8_t texels[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    std::copy(std::begin(texels), std::end(texels), halves->pixels().begin());
    auto material = std::make_shared<Material>();
    material->mainTexture = halves;
    material->lit = false;
    DrawList list;
    list.cameras.push_back(camera);
    list.meshes.push_back({makeQuadMesh(), material, glm::mat4(1.0f)});
    auto frame = draw(list);
    EXPECT_TRUE(near(rgbAt(*frame, 12, 32), kRed));
    EXPECT_TRUE(near(rgbAt(*frame, 52, 32), kBlue));

    // Material fields take effect at the next draw without an apply(), unlike texture pixels.
    material->mainTextureOffset = {0.5f, 0.0f}; // the texture repeats, so the halves swap
    frame = draw(list);
    EXPECT_TRUE(near(rgbAt(*frame, 12, 32), kBlue));
    EXPECT_TRUE(near(rgbAt(*frame, 52, 32), kRed));

    // The offset of 0.5 is still set, but it cannot matter for a texture of one colour.
    material->mainTexture = test::solidTexture(2, 2, {0, 255, 0, 255});
    material->color = {1, 1, 1, 1};
    EXPECT_TRUE(near(rgbAt(*draw(list), 32, 32), kGreen));
}

TEST_F(RendererTest, DirectionalLightAndAmbientShadeMeshes) {
    DrawList list;
    list.cameras.push_back(cameraAt({0, 0, 1}));
    list.cameras[0].projection = Projection::Orthographic;
    list.cameras[0].orthographicSize = 0.5f;
    list.ambient = glm::vec3(0.25f);
    list.light.direction = {0, 0, -1}; // straight onto the quad's face
    list.light.intensity = 0.5f;
    auto material = std::make_shared<Material>();
    list.meshes.push_back({makeQuadMesh(), material, glm::mat4(1.0f)});
    // Head-on light adds its full 0.5 to the ambient 0.25, and 0.75 * 255 = 191. With the light
    // behind, 0.25 * 255 rounds to 64.
    EXPECT_TRUE(near(rgbAt(*draw(list), 32, 32), glm::ivec3(191), 2));
    list.light.direction = {0, 0, 1}; // from behind: ambient only
    EXPECT_TRUE(near(rgbAt(*draw(list), 32, 32), glm::ivec3(64), 2));
    // An unlit material ignores both the light and the ambient term, so the default colour comes
    // out as full white.
    material->lit = false;
    EXPECT_TRUE(near(rgbAt(*draw(list), 32, 32), kWhite, 1));
}

TEST_F(RendererTest, FacesTurnedAwayAreSkippedUnlessDoubleSided) {
    DrawList list;
    list.cameras.push_back(cameraAt({0, 0, 2}));
    auto material = std::make_shared<Material>();
    // Unlit, so black at the centre means the face was skipped and not merely shaded dark.
    material->lit = false;
    const glm::mat4 turned = glm::rotate(glm::mat4(1.0f), glm::radians(180.0f), {0, 1, 0});
    list.meshes.push_back({makeQuadMesh(), material, turned});
    EXPECT_TRUE(near(rgbAt(*draw(list), 32, 32), kBlack));
    material->doubleSided = true;
    EXPECT_TRUE(near(rgbAt(*draw(list), 32, 32), kWhite));
}

TEST_F(RendererTest, SeeThroughMeshesBlendOverWhatIsBehindThem) {
    DrawList list;
    list.cameras.push_back(cameraAt({0, 0, 2}));
    auto glass = std::make_shared<Material>();
    glass->color = {1, 0, 0, 0.5f};
    glass->lit = false;
    auto wall = std::make_shared<Material>();
    wall->color = {0, 0, 1, 1};
    wall->lit = false;
    // The glass comes first in the list and stands in front; the wall behind must still show through it.
    list.meshes.push_back({makeQuadMesh(), glass, glm::mat4(1.0f)});
    // The wall stands 2.5 units from the camera and the glass 2, so the wall looks smaller but
    // still covers the centre pixel.
    list.meshes.push_back({makeQuadMesh(), wall, glm::translate(glm::mat4(1.0f), {0, 0, -0.5f})});
    // Half of red over blue gives 127.5 in each, hence 128. Drawing in list order could not give
    // this, because the glass would be blended over the black clear before the wall exists.
    EXPECT_TRUE(near(rgbAt(*draw(list), 32, 32), {128, 0, 128}, 2));
    // Mirrored by a negative scale, a mesh still shows its front.
    list.meshes = {{makeQuadMesh(), wall, glm::scale(glm::mat4(1.0f), {-1, 1, 1})}};
    // A negative scale reverses the winding of the triangles, so culling has to allow for it; this
    // wall is not double-sided and would vanish otherwise.
    EXPECT_TRUE(near(rgbAt(*draw(list), 32, 32), kBlue));
}

// --- cameras -------------------------------------------------------------------------------------

TEST_F(RendererTest, CamerasDrawInDepthOrderIntoTheirViewports) {
    CameraView full = cameraAt({0, 0, 0}, {1, 0, 0, 1});
    CameraView rightHalf = cameraAt({0, 0, 0}, {0, 0, 1, 1});
    // The viewport is in fractions of the surface, so this camera covers x 32 to 63. With no
    // meshes in the list, the clear colours alone show which camera drew where.
    rightHalf.viewportRect = {0.5f, 0, 0.5f, 1};
    DrawList list;
    full.depth = 1;
    rightHalf.depth = 0; // drawn first, then covered
    // The list stores copies, so later changes go through list.cameras and not through the two
    // local variables.
    list.cameras = {full, rightHalf};
    auto frame = draw(list);
    EXPECT_TRUE(near(rgbAt(*frame, 60, 32), kRed));

    // The right camera now draws after the full one, so its clear replaces the right half while
    // the left stays red.
    list.cameras[1].depth = 2;
    frame = draw(list);
    EXPECT_TRUE(near(rgbAt(*frame, 4, 32), kRed));
    EXPECT_TRUE(near(rgbAt(*frame, 60, 32), kBlue));

    list.cameras[1].clear = ClearMode::DepthOnly; // keeps the colour below
    EXPECT_TRUE(near(rgbAt(*draw(list), 60, 32), kRed));

    list.cameras[0].enabled = false;
    list.cameras[1].clear = ClearMode::Color;
    frame = draw(list);
    EXPECT_TRUE(near(rgbAt(*frame, 4, 32), kBlack)); // the screen clear
    EXPECT_TRUE(near(rgbAt(*frame, 60, 32), kBlue));
    // The disabled camera is not counted.
    EXPECT_EQ(renderer_->stats().cameras, 1);
}

TEST_F(RendererTest, BackgroundIsBehindTheSceneAndCullingMasksPickLayers) {
    CameraView camera = cameraAt({0, 0, 3}, {1, 0, 0, 1});
    // The picture is 8x6 and the view is square, yet the corner probe must be green, so the
    // background has to reach the corner.
    camera.background = test::solidTexture(8, 6, {0, 255, 0, 255});
    DrawList list;
    list.cameras.push_back(camera);
    auto blue = std::make_shared<Material>();
    blue->color = {0, 0, 1, 1};
    blue->lit = false;
    list.meshes.push_back({makeQuadMesh(), blue, glm::mat4(1.0f)});
    auto frame = draw(list);
    EXPECT_TRUE(near(rgbAt(*frame, 2, 2), kGreen)); // the camera frame covers the clear colour
    EXPECT_TRUE(near(rgbAt(*frame, 32, 32), kBlue));

    list.cameras[0].cullingMask = kDefaultLayer;
    // A layer is a bit and not an index: 1u << 3 is 8, and the camera's mask must contain that bit
    // for the mesh to be drawn. The background still shows when the mesh is masked out.
    list.meshes[0].layer = 1u << 3;
    EXPECT_TRUE(near(rgbAt(*draw(list), 32, 32), kGreen)); // not in the camera's mask
    list.cameras[0].cullingMask = 1u << 3;
    EXPECT_TRUE(near(rgbAt(*draw(list), 32, 32), kBlue));
}

TEST_F(RendererTest, BillboardsAndSpritesLandWhereTheCameraProjectsThem) {
    CameraView camera = cameraAt({0, 0, 0});
    camera.cameraToWorld = glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), {0, 1, 0}); // looking down -X
    DrawList list;
    list.cameras.push_back(camera);
    // For this camera, right is world -Z, so the billboard at z = 1 appears on the left and the
    // sprite at z = -1 on the right, both 4 units ahead.
    const glm::vec3 where{-4, 0.5f, 1};
    list.billboards.push_back({where, 0.6f, 0, {1, 0, 0, 1}, test::solidTexture(2, 2, {255, 255, 255, 255})});
    SpriteDraw sprite;
    sprite.texture = test::solidTexture(2, 2, {255, 255, 255, 255});
    sprite.color = {0, 1, 0, 1};
    sprite.size = {0.5f, 0.5f};
    sprite.pivot = {0, 0}; // the sprite grows up and right from its origin
    // The sprite gets the same 90-degree turn as the camera, so it faces it and its own +X runs to
    // the right on screen.
    sprite.model = glm::rotate(glm::translate(glm::mat4(1.0f), {-4, -1, -1}), glm::radians(90.0f), {0, 1, 0});
    list.sprites.push_back(sprite);
    const auto frame = draw(list);

    // The expected pixel comes from the projection helper, so the test fails if drawing and
    // worldToScreenPoint disagree.
    const glm::vec3 p = worldToScreenPoint(camera, size_, where);
    EXPECT_TRUE(near(rgbAt(*frame, int(p.x), int(p.y)), kRed));
    const glm::vec3 s = worldToScreenPoint(camera, size_, {-4, -1, -1});
    // The pivot is the lower-left corner, so two pixels up and right is inside the sprite and two
    // pixels down and left is outside.
    EXPECT_TRUE(near(rgbAt(*frame, int(s.x) + 2, int(s.y) + 2), kGreen));
    EXPECT_TRUE(near(rgbAt(*frame, int(s.x) - 2, int(s.y) - 2), kBlack));
}

// --- bad input -----------------------------------------------------------------------------------

TEST_F(RendererTest, MalformedMeshIsLoggedAndSkipped) {
    auto mesh = makeQuadMesh();
    mesh->name = "broken";
    // Adds a complete third triangle, 7, 0, 1, so the index count stays a multiple of three and
    // the out-of-range 7 is the one thing wrong with a mesh of four vertices.
    mesh->indices.push_back(7);
    mesh->indices.push_back(0);
    mesh->indices.push_back(1);
    DrawList list;
    list.cameras.push_back(cameraAt({0, 0, 2}));
    // A null material is allowed here; the repaired mesh is expected to draw with it below.
    list.meshes.push_back({mesh, nullptr, glm::mat4(1.0f)});
    LogCapture log;
    const auto frame = draw(list);
    // The whole mesh is refused: the centre stays black although the first two triangles are
    // valid.
    EXPECT_TRUE(log.contains("mesh broken is not drawn: index 7 is past the 4 vertices"));
    EXPECT_TRUE(near(rgbAt(*frame, 32, 32), kBlack));
    // Fixed and applied, it draws.
    mesh->indices.resize(6);
    mesh->apply();
    // Checks for "not black" because the shade under the default lighting is not what this test is
    // about.
    EXPECT_FALSE(near(rgbAt(*draw(list), 32, 32), kBlack));
}

TEST_F(RendererTest, MissingFontIsLoggedOnceAndItsTextSkipped) {
    // The path is set on this test's own renderer, so other tests keep their fonts.
    renderer_->setFontPath(FontStyle::Bold, "/nonexistent/Bold.ttf");
    DrawList list;
    UiText bold;
    bold.text = "Bold";
    bold.style = FontStyle::Bold;
    bold.color = {1, 1, 1, 1};
    bold.rect = {0, 0, 64, 64};
    bold.fontSize = 20;
    UiText regular = bold;
    regular.style = FontStyle::Regular;
    regular.text = "ok";
    // The label with the missing font comes first, so its failure must not stop the items after
    // it.
    list.ui = {bold, regular};
    LogCapture log;
    draw(list);
    // The second draw meets the same missing font again; the count of one below holds only if the
    // failure is remembered.
    const auto frame = draw(list);
    const auto lines = log.lines();
    EXPECT_EQ(std::count_if(
                  lines.begin(), lines.end(),
                  [](const std::string& l) { return l.find("/nonexistent/Bold.ttf") != std::string::npos; }),
              1);
    // Tolerance 60 accepts channels from 195 up, so the strongest parts of small glyphs count even
    // where the edges are blended.
    EXPECT_GT(countNear(*frame, kWhite, 60), 5); // the regular label still draws
}

} // namespace
} // namespace engine
