// The component layer through a real runtime: scene files with cameras, renderers, UI and GUI,
// drawn headless and read back by an end-of-frame task.

#include "engine/core/log.h"
#include "engine/core/main_camera.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_file.h"
#include "engine/image/image_codec.h"
#include "engine/particles/particle_system.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/render/camera_background.h"
#include "engine/render/camera_component.h"
#include "engine/render/render_assets.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer_components.h"
#include "engine/ui/gui.h"
#include "engine/ui/ui_system.h"
#include "render_test_support.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace engine {
namespace {

using test::countNear;
using test::near;
using test::rgbAt;

constexpr int kSize = 64;
const glm::ivec3 kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kGrey{51, 51, 51},
    kWhite{255, 255, 255};

// The element type has to be named at the call, because it sets how many bytes each value takes:
// `append<float>` turns a plain 0 into four bytes, `append<std::uint16_t>` into two. The bytes go
// out in the machine's own order, which matches glTF on a little-endian host.
template <typename T> void append(std::vector<std::uint8_t>& bytes, std::initializer_list<T> values) {
    for (T v : values) {
        const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
}

// A 1 × 1 quad at x 0.25..1.25, y -0.5..0.5, facing +z (counter-clockwise seen from +z), as a
// right-handed tool writes it.
std::string quadGltf() {
    // The order of the four appends fixes the byte offsets in the JSON below. Positions take 12
    // floats or 48 bytes from 0, normals 48 from 48, texture coordinates 32 from 96 and six
    // indices 12 from 128, 140 bytes in total. Adding a vertex means changing the offsets, lengths
    // and counts by hand.
    std::vector<std::uint8_t> b;
    append<float>(b, {0.25f, -0.5f, 0, 1.25f, -0.5f, 0, 1.25f, 0.5f, 0, 0.25f, 0.5f, 0});
    append<float>(b, {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1});
    append<float>(b, {0, 0, 1, 0, 1, 1, 0, 1});
    // Two triangles share the diagonal from corner 0 to corner 2, and both run counter-clockwise
    // seen from +z.
    append<std::uint16_t>(b, {0, 1, 2, 0, 2, 3});
    return R"({"asset": {"version": "2.0"},
  "buffers": [{"byteLength": )" +
           std::to_string(b.size()) + R"(, "uri": "data:application/octet-stream;base64,)" + test::base64(b) +
           R"("}],
  "bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 48}, {"buffer": 0, "byteOffset": 48, "byteLength": 48},
                  {"buffer": 0, "byteOffset": 96, "byteLength": 32}, {"buffer": 0, "byteOffset": 128, "byteLength": 12}],
  "accessors": [{"bufferView": 0, "componentType": 5126, "count": 4, "type": "VEC3"},
                {"bufferView": 1, "componentType": 5126, "count": 4, "type": "VEC3"},
                {"bufferView": 2, "componentType": 5126, "count": 4, "type": "VEC2"},
                {"bufferView": 3, "componentType": 5123, "count": 6, "type": "SCALAR"}],
  "meshes": [{"name": "quad", "primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2}, "indices": 3}]}],
  "nodes": [{"name": "Quad", "mesh": 0}],
  "scenes": [{"nodes": [0]}], "scene": 0})";
}

// Captures the finished frame from an end-of-frame task, the way screenshots are taken.
Task grabAtEndOfFrame(TexturePtr* out, PixelRect rect) {
    // The read has to wait until the frame is drawn. `out` is written after the wait, so what it
    // points to must live until the task has run; `frame()` ensures that by stepping the runtime
    // before it returns.
    co_await endOfFrame();
    *out = ScreenCapture::readPixels(rect);
}

// Has no behaviour of its own: it is there because a task is started on a component.
struct Grabber : Component {};

// Gives each test a headless 64 × 64 runtime and a temporary folder of assets. A test calls
// `load()` with its objects as JSON, then `frame()` to step the runtime once and get the picture
// back, and compares single pixels or counts of a colour. Pixel rows count from the bottom.
class SceneRenderTest : public ::testing::Test {
  protected:
    // The asset files and the component types must be in place before a test calls `load()`, since
    // scene files name both. Both materials are unlit, so the expected colours need no allowance
    // for lighting.
    void SetUp() override {
        write("quad.gltf", quadGltf());
        write("red.json", R"({"color": [1, 0, 0, 1], "lit": false})");
        write("textured.json", R"({"mainTexture": "red.png", "lit": false})");
        ASSERT_TRUE(test::writePng(*test::solidTexture(4, 4, {255, 0, 0, 255}), (dir_ / "red.png").string()));
        // Each step advances the clock by 0.02 s however long the machine takes, which keeps the
        // particle test repeatable.
        rt.clock().useFixedFrameTime(0.02f);
        registerUiTypes(rt.types());
        registerParticleTypes(rt.types());
        registerRenderTypes(rt.types());
        installUi(rt);
        system_ = &installRender(rt, {RenderSurface::Headless, {kSize, kSize}});
    }

    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // can be read straight away.
    void write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }

    // A scene with a camera at z = 3 turned to look down -z onto the origin (grey background), plus
    // `objects`.
    void load(const std::string& objects) {
        // `objects` is pasted in as raw JSON and may hold several objects separated by commas. The
        // leading comma is added only when there is something to paste, as a trailing one would
        // not be valid JSON. The camera's grey of 0.2 reads back as 0.2 × 255 = 51, which is
        // `kGrey`.
        const std::string doc = R"({"name": "t", "objects": [
            {"name": "Cam", "tag": "MainCamera", "position": [0, 0, 3], "rotation": [0, 180, 0],
             "components": [{"type": "Camera", "backgroundColor": [0.2, 0.2, 0.2, 1]}]})" +
                                (objects.empty() ? "" : ", " + objects) + "]}";
        // The folder is passed along so that names such as quad.gltf in the scene resolve to the
        // files written in `SetUp()`.
        rt.activateScene(SceneFile::fromJson(rt, Json::parse(doc), "t.scene.json", dir_.string()));
    }

    // Steps the runtime exactly one frame, so a call also advances time and runs components. The
    // object that carries the task is looked up first and created only if missing: repeated calls
    // reuse it, and a call after another `load()` still works. The result is null if nothing could
    // be read.
    TexturePtr frame(PixelRect rect = {0, 0, kSize, kSize}) {
        TexturePtr shot;
        SceneObject* holder = rt.find("Grabber");
        if (!holder) holder = &rt.scene().createObject("Grabber");
        Grabber* g = holder->getComponent<Grabber>();
        if (!g) g = &holder->addComponent<Grabber>();
        // The task gets the address of a local variable, which is sound only because `rt.frame()`
        // reaches the end of the frame, and so the write, before this function returns.
        g->startTask(grabAtEndOfFrame(&shot, rect));
        rt.frame();
        return shot;
    }

    // The declaration order matters: `dir_` is initialised from `tmp_`, and `rt` comes after both
    // so that it is destroyed while the folder still exists.
    const vestro::testing::TempFolder tmp_{"scene-render"};
    const std::filesystem::path dir_ = tmp_.path();
    Runtime rt;
    RenderSystem* system_ = nullptr;
};

// With the camera 3 units away one world unit covers about 18.5 pixels. The quad's 0.25..1.25 thus
// lands on columns 37 to 55 and its height on rows 23 to 41, which is why (46, 32) is the usual
// probe for it and (18, 32), its mirror image, the probe for background.
const char* kQuad =
    R"({"name": "Quad", "components": [{"type": "MeshRenderer", "mesh": "quad.gltf", "material": "red.json"}]})";

TEST_F(SceneRenderTest, GltfMeshShowsWhereItsToolPutItWithItsMaterial) {
    load(kQuad);
    TexturePtr shot = frame();
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), kSize);
    // The quad lies right of centre seen from the front, as in the tool that wrote it; its faces are
    // kept by back-face culling, so the winding survived the change of handedness.
    EXPECT_TRUE(near(rgbAt(*shot, 46, 32), kRed));
    // Had the import kept x as written, the quad would show here on the left, because this camera
    // is turned round and sees +x on its left. The next probe lies above the quad.
    EXPECT_TRUE(near(rgbAt(*shot, 18, 32), kGrey));
    EXPECT_TRUE(near(rgbAt(*shot, 46, 52), kGrey));
    EXPECT_EQ(system_->drawList().meshes.size(), 1u);
    // Content finds renderers by the registered base name.
    EXPECT_TRUE(rt.find("Quad")->getComponent<MeshRenderer>()->typeInfo()->is("Renderer"));

    // From behind, the one-sided quad is culled.
    Transform& cam = rt.find("Cam")->transform();
    // The camera moves to the other side and looks along +z. The quad is still in view, so a count
    // of zero can come only from culling.
    cam.setPosition({0, 0, -3});
    cam.setEulerAngles({0, 0, 0});
    EXPECT_EQ(countNear(*frame(), kRed), 0);
}

// Three separate switches can hide a renderer: its own enabled flag, its object's active flag, and
// the camera's mask against the object's layer. Each is tried alone on a fresh scene.
TEST_F(SceneRenderTest, HiddenRenderersDrawNothing) {
    struct Case {
        const char* name;
        std::function<void(Runtime&)> hide;
    };
    const Case cases[] = {
        {"renderer disabled",
         [](Runtime& r) { r.find("Quad")->getComponent<MeshRenderer>()->setEnabled(false); }},
        {"object inactive", [](Runtime& r) { r.find("Quad")->setActive(false); }},
        {"layer not in the culling mask",
         [](Runtime& r) {
             // The mask has one bit per layer. `~(1 << 3)` clears bit 3 and leaves the others set,
             // so the camera drops layer 3 and nothing else.
             r.find("Quad")->setLayer(3);
             r.find("Cam")->getComponent<Camera>()->cullingMask = ~(1 << 3);
         }},
    };
    for (const Case& c : cases) {
        // Loading again in each pass keeps what one case hid from carrying over into the next.
        load(kQuad);
        // Checks that the quad shows before it is hidden; otherwise the grey expected below could
        // pass for an unrelated reason.
        ASSERT_TRUE(near(rgbAt(*frame(), 46, 32), kRed)) << c.name;
        c.hide(rt);
        EXPECT_TRUE(near(rgbAt(*frame(), 46, 32), kGrey)) << c.name;
    }
}

// Two renderers start from one shared material, and changing the texture through one of them must
// leave the other's picture alone.
TEST_F(SceneRenderTest, SkinnedMeshMainTextureChangeShowsOnThatRendererOnly) {
    load(
        R"({"name": "A", "position": [0, 0, 0], "components": [{"type": "SkinnedMeshRenderer", "mesh": "quad.gltf", "material": "textured.json"}]},
            {"name": "B", "position": [1.5, 0, 0], "components": [{"type": "SkinnedMeshRenderer", "mesh": "quad.gltf", "material": "textured.json"}]})");
    auto* a = rt.find("A")->getComponent<SkinnedMeshRenderer>();
    auto* b = rt.find("B")->getComponent<SkinnedMeshRenderer>();
    ASSERT_EQ(a->sharedMaterial, b->sharedMaterial); // one material file, one material
    TexturePtr shot = frame();
    // A's quad is centred at world x -0.75 after the change of handedness, and B's at 1.5 - 0.75 =
    // 0.75. World +x is on the left here, so A shows around column 46 and B around column 18.
    EXPECT_TRUE(near(rgbAt(*shot, 46, 32), kRed));
    EXPECT_TRUE(near(rgbAt(*shot, 18, 32), kRed));

    // The shared material must not take the new texture itself, or B would turn green as well.
    a->setMainTexture(test::solidTexture(4, 4, {0, 255, 0, 255}));
    shot = frame();
    EXPECT_TRUE(near(rgbAt(*shot, 46, 32), kGreen));
    EXPECT_TRUE(near(rgbAt(*shot, 18, 32), kRed));
    EXPECT_TRUE(b->mainTexture() != a->mainTexture());
}

TEST_F(SceneRenderTest, TextMeshDrawsItsTextOnTheObject) {
    load(R"({"name": "Percent", "components": [{"type": "TextMesh", "text": "37%", "characterSize": 0.8,
             "anchor": "middleCenter", "color": [1, 1, 1, 1]}]})");
    TexturePtr shot = frame();
    // The wide tolerance of 40 also counts pixels at the glyph edges that are not quite full
    // white.
    const int white = countNear(*shot, kWhite, 40);
    EXPECT_GT(white, 40);
    // Centred on the object: about as much ink left of the middle as right of it, none near the edges.
    int left = 0, right = 0, edge = 0;
    // Rows 16 to 47 are the middle half of the picture; ink outside them counts as `edge`. Asking
    // for a quarter of the ink on each side, not half, leaves room for "3" and "%" having
    // different shapes.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (near(rgbAt(*shot, x, y), kWhite, 40)) {
                (x < kSize / 2 ? left : right)++;
                if (y < 16 || y >= 48) ++edge;
            }
    EXPECT_GT(left, white / 4);
    EXPECT_GT(right, white / 4);
    EXPECT_EQ(edge, 0);
}

// The canvas maps one unit to one pixel here. The bar covers columns 8 to 55 and rows 8 to 23;
// filled to 0.5 it keeps 48 × 0.5 = 24 columns, 8 to 31. Column 30 is therefore blue and column 34
// is not.
TEST_F(SceneRenderTest, UiImageAtHalfFillThroughTheUiDrawList) {
    load(R"({"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
              {"name": "Bar", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                       "anchoredPosition": [8, 8], "size": [48, 16]},
               "components": [{"type": "Image", "color": [0, 0, 1, 1], "imageType": "filled",
                               "fillMethod": "horizontal", "fillAmount": 0.5}]}]})");
    TexturePtr shot = frame();
    EXPECT_TRUE(near(rgbAt(*shot, 10, 16), kBlue));
    EXPECT_TRUE(near(rgbAt(*shot, 30, 16), kBlue));
    EXPECT_TRUE(near(rgbAt(*shot, 34, 16), kGrey)); // past the half
    EXPECT_TRUE(near(rgbAt(*shot, 10, 26), kGrey)); // above the bar
    // An exact count also catches a blurred or shifted edge that the single probes would miss.
    EXPECT_EQ(countNear(*shot, kBlue), 24 * 16);
}

TEST_F(SceneRenderTest, SpriteRendererShowsItsSpriteAtItsPixelsPerUnit) {
    load(
        R"({"name": "Sprite", "components": [{"type": "SpriteRenderer", "sprite": "red.png", "pixelsPerUnit": 4,
             "color": [1, 1, 1, 1]}]})");
    TexturePtr shot = frame();
    // 4 pixels at 4 per unit: one world unit, about 18 pixels across at this distance, centred.
    EXPECT_TRUE(near(rgbAt(*shot, 32, 32), kRed));
    // The sprite reaches about 9 pixels from the centre, up to row 41, so row 44 is already
    // background.
    EXPECT_TRUE(near(rgbAt(*shot, 32, 44), kGrey));
    const int red = countNear(*shot, kRed);
    // The expected area is about 18.5 × 18.5, or 342 pixels. The bounds of 256 and 400 allow for
    // rounding at the edges but not for a wrong scale: 2 pixels per unit would give four times the
    // area.
    EXPECT_GT(red, 16 * 16);
    EXPECT_LT(red, 20 * 20);
}

TEST_F(SceneRenderTest, UiLabelIsDrawnInsideItsRectangle) {
    load(R"({"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
              {"name": "Label", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                         "anchoredPosition": [2, 40], "size": [60, 20]},
               "components": [{"type": "Text", "text": "HI", "fontSize": 16, "color": [1, 1, 1, 1]}]}]})");
    TexturePtr shot = frame();
    int inside = 0, outside = 0;
    // The rectangle covers columns 2 to 61 and rows 40 to 59. Each whitish pixel is sorted into or
    // out of it, so a label that is clipped away fails the first check below and one that spills
    // over fails the second.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            if (near(rgbAt(*shot, x, y), kWhite, 60))
                (x >= 2 && x < 62 && y >= 40 && y < 60 ? inside : outside)++;
    EXPECT_GT(inside, 20);
    EXPECT_EQ(outside, 0);
}

// Draws from the GUI callback. The texture is a field so that one texture serves each call and
// stays alive between frames.
struct GuiPainter : Component {
    TexturePtr texture = test::solidTexture(2, 2, {0, 255, 0, 255});
    void onGui() override { Gui::drawTexture({8, 4, 16, 12}, texture); }
};

TEST_F(SceneRenderTest, GuiTextureAtItsGuiRectangle) {
    load("");
    // The scene holds nothing but the camera, so its object carries the painter.
    rt.find("Cam")->addComponent<GuiPainter>();
    TexturePtr shot = frame();
    // GUI y runs down from the top: rows 4..16 from the top are rows 48..60 from the bottom.
    EXPECT_TRUE(near(rgbAt(*shot, 8, 59), kGreen));
    // Column 23 and row 48 are the last ones inside the rectangle. The two probes that follow sit
    // just outside, on row 47 and column 24.
    EXPECT_TRUE(near(rgbAt(*shot, 23, 48), kGreen));
    EXPECT_TRUE(near(rgbAt(*shot, 8, 47), kGrey));
    EXPECT_TRUE(near(rgbAt(*shot, 24, 52), kGrey));
    EXPECT_EQ(countNear(*shot, kGreen), 16 * 12);
}

// A camera filming a blue wall.
struct BlueWallCamera : CameraBackgroundSource {
    // Replaces the caller's texture, size included, with an 8 × 8 blue one, and calls `apply()`
    // once the new pixels are in place.
    bool latestPicture(Texture2D& into) override {
        into = *test::solidTexture(8, 8, {0, 0, 255, 255});
        into.apply();
        return true;
    }
};

TEST_F(SceneRenderTest, BackgroundCameraDrawsThePictureBehindTheContent) {
    // The source belongs to the runtime and not to a scene, so it can be set before the scene is
    // loaded. The component added below is what makes this camera show it.
    setCameraBackgroundSource(rt, std::make_shared<BlueWallCamera>());
    load(kQuad);
    rt.find("Cam")->addComponent<CameraBackground>();
    TexturePtr shot = frame();
    EXPECT_TRUE(near(rgbAt(*shot, 18, 32), kBlue));
    EXPECT_TRUE(near(rgbAt(*shot, 46, 32), kRed)); // content stays in front
    // A camera without CameraBackground keeps its clear colour.
    rt.destroy(*rt.find("Cam")->getComponent<CameraBackground>());
    // One frame passes between the removal and the captured frame, so the check does not depend on
    // the component disappearing at once.
    rt.frame();
    EXPECT_TRUE(near(rgbAt(*frame(), 18, 32), kGrey));
}

TEST_F(SceneRenderTest, ReadBackRectangleStartsAtTheBottomLeft) {
    load(R"({"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
              {"name": "Corner", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                          "anchoredPosition": [4, 2], "size": [4, 4]},
               "components": [{"type": "Image", "color": [1, 0, 0, 1]}]}]})");
    // The image covers columns 4 to 7 and rows 2 to 5 of the screen. Read from (4, 2) it fills 0
    // to 3 both ways, so (3, 3) is its last pixel and (4, 4) the first beyond it. Counting rows
    // from the top would miss it altogether.
    TexturePtr part = frame({4, 2, 8, 8});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->width(), 8);
    EXPECT_EQ(part->format(), PixelFormat::RGB24);
    EXPECT_TRUE(near(rgbAt(*part, 0, 0), kRed));
    EXPECT_TRUE(near(rgbAt(*part, 3, 3), kRed));
    EXPECT_TRUE(near(rgbAt(*part, 4, 4), kGrey));
}

TEST_F(SceneRenderTest, ParticlesDrawAsBillboards) {
    // A burst of one with no further emission and no speed leaves a single particle at the origin.
    // At 1.5 units it is about 28 pixels wide, enough to cover the centre but not the corner.
    load(R"({"name": "Sparks", "components": [{"type": "ParticleSystem", "startSpeed": 0, "startSize": 1.5,
             "burst": 1, "emissionRate": 0, "startColor": [1, 1, 1, 1]}]})");
    // An extra frame before the captured one gives the system time to emit its burst.
    rt.frame();
    TexturePtr shot = frame();
    EXPECT_EQ(system_->drawList().billboards.size(), 1u);
    EXPECT_TRUE(near(rgbAt(*shot, 32, 32), kWhite, 40));
    EXPECT_TRUE(near(rgbAt(*shot, 4, 4), kGrey));
}

TEST_F(SceneRenderTest, CaptureStreamHandsOverEveryFrame) {
    load(kQuad);
    // The callback holds references to these locals, so they are declared before the stream and
    // outlive it.
    std::vector<std::uint64_t> seen;
    glm::ivec3 centreRight{0};
    auto stream = ScreenCapture::startStream({32, 32}, PixelFormat::RGBA32, [&](const CapturedFrame& f) {
        seen.push_back(f.sequence);
        EXPECT_EQ(f.width, 32);
        // The stream is half the screen's size, so the quad's probe (46, 32) becomes column 23,
        // row 16. With 4 bytes per pixel that starts at (16 × 32 + 23) × 4 = 2140.
        const std::uint8_t* p = f.pixels.data() + (16 * 32 + 23) * 4;
        centreRight = {p[0], p[1], p[2]};
    });
    ASSERT_TRUE(stream);
    rt.frames(4);
    // Finishing comes before the checks, so that they look at a complete delivery.
    stream->finish();
    // Four frames give four unbroken sequence numbers from 0: none is dropped and none comes
    // twice.
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{0, 1, 2, 3}));
    EXPECT_TRUE(near(centreRight, kRed));
}

// A stream that films cameras sees what they drew: not the interface, not a camera drawn after them.
TEST_F(SceneRenderTest, CameraStreamFilmsOnlyItsCamerasPicture) {
    // The first camera fills the screen with grey and the quad. Top, at the higher depth, then
    // paints the upper half green, and the canvas puts a blue square in the bottom-left corner.
    // Each layer has a place of its own to probe.
    load(std::string(kQuad) + R"(,
        {"name": "Top", "components": [{"type": "Camera", "depth": 1, "rect": [0, 0.5, 1, 0.5],
                                        "backgroundColor": [0, 1, 0, 1]}]},
        {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
          {"name": "Corner", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [16, 16]},
           "components": [{"type": "Image", "color": [0, 0, 1, 1]}]}]})");
    auto* cam = rt.find("Cam")->getComponent<Camera>();
    auto* top = rt.find("Top")->getComponent<Camera>();
    struct Film {
        std::vector<Camera*> cameras;
        glm::ivec3 corner, high, quad; // bottom-left corner, top half, the quad (the cameras before count)
        std::vector<std::int64_t> frames;
    };
    // Filming the first camera alone must show grey in the upper half, as Top draws later. Filming
    // Top alone still shows the grey corner and the red quad, because they were already in the
    // picture when it drew.
    Film films[] = {{{cam}, kGrey, kGrey, kRed}, {{cam, top}, kGrey, kGreen, kRed}, {{top}, kGrey, kGreen, kRed}};
    std::vector<std::unique_ptr<CaptureStream>> streams;
    glm::ivec3 seen[3][3];
    for (int i = 0; i < 3; ++i)
        streams.push_back(ScreenCapture::startCameraStream(
            {kSize, kSize}, PixelFormat::RGBA32,
            [&, i](const CapturedFrame& f) {
                const auto at = [&f](int x, int y) {
                    const std::uint8_t* p = f.pixels.data() + (y * f.width + x) * 4;
                    return glm::ivec3(p[0], p[1], p[2]);
                };
                // The colours are overwritten by each delivery, so the checks see the last frame,
                // in which both cameras draw again. The frame numbers pile up instead. The quad is
                // probed at row 28 because Top's half begins at row 32.
                seen[i][0] = at(4, 4), seen[i][1] = at(4, 56), seen[i][2] = at(46, 28);
                films[i].frames.push_back(f.frame);
            },
            films[i].cameras));
    // The number the next frame will carry. The four frames stepped below are `first` to `first +
    // 3`, and the first camera is inactive in `first + 2`.
    const std::int64_t first = rt.clock().frameCount() + 1;
    rt.frames(2);
    cam->object().setActive(false); // a frame the first camera does not draw in
    rt.frame();
    cam->object().setActive(true);
    rt.frame();
    for (auto& s : streams)
        s->finish();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(near(seen[i][0], films[i].corner)) << "the interface is not filmed";
        EXPECT_TRUE(near(seen[i][1], films[i].high));
        EXPECT_TRUE(near(seen[i][2], films[i].quad));
    }
    // A stream skips a frame in which none of its cameras draws, so this one has a gap at `first +
    // 2`. The stream with both cameras has none, since Top went on drawing.
    EXPECT_EQ(films[0].frames, (std::vector<std::int64_t>{first, first + 1, first + 3}));
    EXPECT_EQ(films[1].frames, (std::vector<std::int64_t>{first, first + 1, first + 2, first + 3}));
    EXPECT_TRUE(near(rgbAt(*frame(), 4, 4), kBlue)) << "the screen still shows the interface";
    // A null camera is refused when the stream is built, before any frame is filmed.
    EXPECT_THROW(CaptureStream(*system_, {4, 4}, PixelFormat::RGB24, {}, std::vector<Camera*>{nullptr}),
                 std::invalid_argument);
}

// A runtime that never had rendering installed gives back null instead of failing, and the log
// says why.
TEST(ScreenCaptureTest, WithoutRenderingNothingIsRead) {
    Runtime rt;
    LogCapture log;
    EXPECT_FALSE(ScreenCapture::readPixels({0, 0, 4, 4}));
    EXPECT_FALSE(ScreenCapture::startStream({4, 4}, PixelFormat::RGB24, [](const CapturedFrame&) {}));
    EXPECT_TRUE(log.contains("rendering is not installed"));
}

TEST(RenderAssetsTest, BadDescriptionsNameTheirFileOrKey) {
    const vestro::testing::TempFolder tmp("render-assets");
    const auto& dir = tmp.path();
    std::ofstream(dir / "broken.json") << "{ not json";
    // This file does exist. It is valid JSON without any glTF content, so loading fails on what it
    // holds and not on a missing file.
    std::ofstream(dir / "nosuch.gltf") << "{}";
    struct Case {
        Json description;
        std::string expected;
    };
    // A string is taken as a file name and an object as the material itself; a number is neither.
    // Failures inside a file must name the file, and bad values must name their key: two numbers
    // are too few for a colour, and 1 is not accepted as a boolean.
    const Case materials[] = {
        {"missing.json", "missing.json"},
        {"broken.json", "broken.json"},
        {Json::parse(R"({"color": [1, 0]})"), "'color'"},
        {Json::parse(R"({"lit": 1})"), "'lit'"},
        {Json::parse(R"({"mainTexture": "gone.png"})"), "gone.png"},
        {42, "a material is a file name or an object"},
    };
    for (const Case& c : materials) {
        std::string error;
        EXPECT_FALSE(loadMaterial(c.description, dir.string(), error)) << c.description.dump();
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(loadMeshFile((dir / "nosuch.gltf").string(), "", error));
    EXPECT_NE(error.find("nosuch.gltf"), std::string::npos) << error;
}

// --- the Camera component's conversions and the main camera ---

class CameraComponentTest : public ::testing::Test {
  protected:
    // No renderer is installed here, just the components. The conversions work from the screen
    // size set by hand, so it must be in place before a camera is asked.
    void SetUp() override {
        rt.app().screenWidth = 540;
        rt.app().screenHeight = 960;
        installRenderComponents(rt);
    }
    Camera& camera(const std::string& name, glm::vec3 position, glm::vec3 euler) {
        SceneObject& o = rt.scene().createObject(name);
        o.transform().setPosition(position);
        o.transform().setEulerAngles(euler);
        return o.addComponent<Camera>();
    }
    Runtime rt;
};

// Takes screen points into the world and back for both projections, turned cameras and a
// part-screen viewport.
TEST_F(CameraComponentTest, ScreenAndWorldRoundTrip) {
    struct Case {
        glm::vec3 position, euler;
        Projection projection;
        glm::vec4 rect;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, Projection::Perspective, {0, 0, 1, 1}},
        {{1, 2, -5}, {20, 35, 0}, Projection::Perspective, {0, 0, 1, 1}},
        {{-3, 1, 4}, {0, 180, 10}, Projection::Orthographic, {0, 0, 1, 1}},
        {{0, 5, 0}, {90, 0, 0}, Projection::Perspective, {0.5f, 0.25f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        Camera& cam = camera("C", c.position, c.euler);
        cam.projection = c.projection;
        cam.rect = c.rect;
        const Transform& t = cam.transform();
        // The third number is the distance in front of the camera. The last two points lie outside
        // the part-screen viewport of the fourth case, which covers x 270..540 and y 240..720, so
        // the conversion must hold beyond its edges too.
        for (glm::vec3 screen : {glm::vec3(270, 480, 4), glm::vec3(10, 900, 0.5f), glm::vec3(530, 20, 40)}) {
            const glm::vec3 world = cam.screenToWorldPoint(screen);
            const glm::vec3 back = cam.worldToScreenPoint(world);
            EXPECT_NEAR(back.x, screen.x, 1e-2f);
            EXPECT_NEAR(back.y, screen.y, 1e-2f);
            EXPECT_NEAR(back.z, screen.z, 1e-3f);
        }
        // Forward is +z of the transform; its right is the screen's right, its up the screen's up.
        const glm::vec3 centre = cam.worldToViewportPoint(t.position() + t.forward() * 10.0f);
        EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
        EXPECT_NEAR(centre.y, 0.5f, 1e-4f);
        EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
        EXPECT_GT(cam.worldToViewportPoint(t.position() + t.forward() * 10.0f + t.right()).x, 0.5f);
        EXPECT_GT(cam.worldToViewportPoint(t.position() + t.forward() * 10.0f + t.up()).y, 0.5f);
        // The middle of the viewport in pixels: its start plus half its size. For the fourth case
        // this is 0.5 × 540 + 0.5 × 270 = 405 and 0.25 × 960 + 0.5 × 480 = 480. The ray through it
        // must run straight along forward.
        const glm::vec2 mid(c.rect.x * 540 + c.rect.z * 270, c.rect.y * 960 + c.rect.w * 480);
        const Ray ray = cam.screenPointToRay(mid);
        EXPECT_NEAR(glm::dot(ray.direction, t.forward()), 1.0f, 1e-4f);
        // The camera is removed and a frame stepped before the next case adds another of the same
        // name.
        rt.destroy(cam.object());
        rt.frame();
    }
}

TEST_F(CameraComponentTest, MainCameraIsTheTaggedOneElseTheLowestDepth) {
    Camera& far = camera("Far", {0, 0, 0}, {0, 0, 0});
    far.depth = 5;
    // This local hides the colour helper `near` for the rest of the test.
    Camera& near = camera("Near", {0, 0, 0}, {0, 0, 0});
    near.depth = -1;
    EXPECT_EQ(Camera::main(rt), &near);
    far.object().setTag("MainCamera");
    // The tag wins over depth: 5 against -1 would otherwise choose the other camera. Once the
    // tagged one is disabled the choice falls back to depth.
    EXPECT_EQ(Camera::main(rt), &far);
    far.setEnabled(false);
    EXPECT_EQ(Camera::main(rt), &near);
    near.object().setActive(false);
    EXPECT_EQ(Camera::main(rt), nullptr);
    ASSERT_TRUE(rt.service<MainCamera>());
    // With no usable camera the service is still there but has no matrices to give, so its users
    // must check for that.
    EXPECT_FALSE(rt.service<MainCamera>()->matrices());
}

TEST_F(CameraComponentTest, PhysicsTapsUseTheMainCamera) {
    registerPhysicsTypes(rt.types());
    installPhysics(rt);
    Camera& cam = camera("Main", {1, 2, -6}, {10, 15, 0});
    cam.object().setTag("MainCamera");
    // One point is the screen centre and the other is well off it, where a wrong field of view or
    // aspect ratio would show.
    for (glm::vec2 p : {glm::vec2(270, 480), glm::vec2(40, 800)}) {
        const std::optional<Ray> physics = Physics::screenPointToRay(p);
        ASSERT_TRUE(physics);
        const Ray ours = cam.screenPointToRay(p);
        // The same line through the world (physics may start it at the near plane).
        EXPECT_GT(glm::dot(glm::normalize(physics->direction), ours.direction), 0.99999f);
        // With a unit direction, the length of this cross product is the distance from the physics
        // origin to our ray's line. It stays near zero however far along the line the origin sits.
        EXPECT_LT(glm::length(glm::cross(physics->origin - ours.origin, ours.direction)), 1e-3f);
    }
}

} // namespace
} // namespace engine
