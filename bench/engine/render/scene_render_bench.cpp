// A phone-sized frame through the component layer: an AR camera whose background is a live camera
// picture, a 50,000-triangle model, and a UI screen of images and labels; per frame, then
// with a blocking screenshot, then with the recorder's asynchronous capture.

#include "engine/core/runtime.h"
#include "engine/render/camera_background.h"
#include "engine/render/camera_component.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer_components.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace engine {
namespace {

// Films a fresh 1280 × 720 picture every frame, as a phone camera does.
struct MovingPicture : CameraBackgroundSource {
    std::uint8_t shade = 0;
    bool latestPicture(Texture2D& into) override {
        if (into.width() != 1280 || into.height() != 720) into = Texture2D(1280, 720, PixelFormat::RGB24);
        std::memset(into.pixels().data(), ++shade, into.pixels().size());
        into.apply();
        return true;
    }
};

struct Scene1080 {
    Runtime rt;
    Scene1080() {
        rt.clock().useFixedFrameTime(1.0f / 30.0f);
        registerUiTypes(rt.types());
        registerRenderTypes(rt.types());
        installUi(rt);
        setCameraBackgroundSource(rt, std::make_shared<MovingPicture>());
        installRender(rt, {RenderSurface::Headless, {1080, 1920}});

        SceneObject& cam = rt.scene().createObject("ARCamera");
        cam.setTag("MainCamera");
        cam.addComponent<Camera>();
        cam.addComponent<CameraBackground>();
        SceneObject& model = rt.scene().createObject("Model");
        model.transform().setPosition({0, 0, 4});
        auto& renderer = model.addComponent<MeshRenderer>();
        renderer.mesh = makeSphereMesh(1.0f, 125, 200); // 50,000 triangles
        renderer.sharedMaterial = std::make_shared<Material>();

        SceneObject& canvas = rt.scene().createObject("Canvas", nullptr, true);
        canvas.addComponent<Canvas>();
        for (int i = 0; i < 40; ++i) {
            SceneObject& o = rt.scene().createObject("Item" + std::to_string(i), &canvas, true);
            RectTransform& r = *o.rectTransform();
            r.setAnchors({0, 0}, {0, 0});
            r.setPivot({0, 0});
            r.setAnchoredPosition({float(i % 4) * 270.0f, float(i / 4) * 192.0f});
            r.setSizeDelta({260, 180});
            if (i % 4 == 3) {
                o.addComponent<Text>().text = "Label " + std::to_string(i) + " — the catalogue line";
            } else {
                o.addComponent<Image>().color = {1, 1, 1, 0.5f};
            }
        }
        rt.frames(3); // warm: programs, uploads, glyphs
    }
};

void BM_SceneFrame(benchmark::State& state) {
    Scene1080 s;
    for (auto _ : state)
        s.rt.frame();
    state.counters["triangles"] = double(s.rt.subsystem<RenderSystem>()->renderer().stats().triangles);
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SceneFrameWithScreenshot(benchmark::State& state) {
    Scene1080 s;
    for (auto _ : state) {
        s.rt.frame();
        benchmark::DoNotOptimize(ScreenCapture::readPixels({0, 0, 1080, 1920}));
    }
}
BENCHMARK(BM_SceneFrameWithScreenshot)->Unit(benchmark::kMillisecond)->UseRealTime();

// The recorder's path: every frame scaled to 540 × 960 and handed over a frame later.
void BM_SceneFrameWithCaptureStream(benchmark::State& state) {
    Scene1080 s;
    std::uint64_t delivered = 0;
    auto stream = ScreenCapture::startStream({540, 960}, PixelFormat::RGBA32,
                                             [&](const CapturedFrame&) { ++delivered; });
    for (auto _ : state)
        s.rt.frame();
    stream->finish();
    state.counters["delivered"] = double(delivered);
}
BENCHMARK(BM_SceneFrameWithCaptureStream)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace engine

BENCHMARK_MAIN();
