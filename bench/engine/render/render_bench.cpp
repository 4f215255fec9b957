// A phone-sized frame as the AR view draws it: the camera picture behind, a 50,000-triangle
// model, and a full screen of UI (panels, tiles, buttons, a radial fill, labels). Measures the
// frame headless and what reading it back costs, blocking and through the pixel-buffer ring.

#include "engine/render/async_readback.h"
#include "engine/render/renderer.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace engine {
namespace {

constexpr glm::ivec2 kScreen{1080, 1920};

TexturePtr checker(int size, int cell, glm::u8vec4 a, glm::u8vec4 b, PixelFormat format) {
    auto t = std::make_shared<Texture2D>(size, size, format);
    const int bpp = bytesPerPixel(format);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const glm::u8vec4 c = ((x / cell + y / cell) % 2) ? a : b;
            std::uint8_t* p = t->at(x, y);
            for (int i = 0; i < bpp; ++i)
                p[i] = c[i];
        }
    return t;
}

struct Scene {
    std::unique_ptr<GpuContext> context = createHeadlessContext(kScreen);
    Renderer renderer{*context};
    TexturePtr cameraFrame = std::make_shared<Texture2D>(640, 480, PixelFormat::RGB24);
    DrawList list;
    Texture2D sync{1, 1, PixelFormat::RGBA32};
    int frame = 0;

    Scene() {
        CameraView camera;
        camera.cameraToWorld = glm::translate(glm::mat4(1.0f), glm::vec3(0, 0.5f, 4));
        camera.background = cameraFrame;
        list.cameras.push_back(camera);

        auto material = std::make_shared<Material>();
        material->mainTexture =
            checker(256, 16, {200, 60, 60, 255}, {240, 240, 240, 255}, PixelFormat::RGBA32);
        const MeshPtr sphere = makeSphereMesh(1.0f, 160, 160); // 50,880 triangles
        list.meshes.push_back({sphere, material, glm::mat4(1.0f)});

        const TexturePtr tile =
            checker(128, 8, {60, 120, 200, 255}, {250, 250, 250, 255}, PixelFormat::RGBA32);
        UiImage panel;
        panel.position = {0, 0};
        panel.pivot = {0, 0};
        panel.size = glm::vec2(kScreen);
        panel.color = {0.7f, 0.85f, 0.86f, 0.35f};
        list.ui.emplace_back(std::move(panel));
        for (int i = 0; i < 10; ++i) {
            UiImage t;
            t.texture = tile;
            t.size = {190, 190};
            t.position = {120.0f + 210.0f * float(i % 5), 1500.0f - 260.0f * float(i / 5)};
            UiText caption;
            caption.text = "Product ";
            caption.text += std::to_string(i + 1);
            caption.text += " \uFE8E\uFEA4\uFEAE";
            caption.fontSize = 28;
            caption.rect = {t.position.x - 95, t.position.y - 140, 190, 40};
            caption.align = HorizontalAlign::Center;
            list.ui.emplace_back(std::move(t));
            list.ui.emplace_back(std::move(caption));
        }
        for (int i = 0; i < 6; ++i) {
            UiImage button;
            button.size = {150, 150};
            button.position = {100.0f + 175.0f * float(i), 120};
            button.color = {0.2f, 0.5f, 0.5f, 0.9f};
            list.ui.emplace_back(std::move(button));
        }
        UiImage record;
        record.size = {200, 200};
        record.position = {540, 420};
        record.color = {0.9f, 0.1f, 0.1f, 1};
        record.fill = FillMethod::Radial360;
        record.fillAmount = 0.7f;
        list.ui.emplace_back(std::move(record));
        UiText title;
        title.text = "Vestro catalogue: every design comes to life on your shirt";
        title.style = FontStyle::Bold;
        title.fontSize = 54;
        title.rect = {40, 1700, 1000, 180};
        title.align = HorizontalAlign::Center;
        title.wrap = true;
        list.ui.emplace_back(std::move(title));
        // Warm up: shaders, uploads and the glyph atlas.
        draw();
        finish();
    }

    // Each frame brings a new camera picture, like the AR view does.
    void draw() {
        auto pixels = cameraFrame->pixels();
        const auto shade = std::uint8_t(frame++ * 7);
        for (std::size_t i = 0; i < pixels.size(); i += 3 * 64)
            pixels[i] = shade;
        cameraFrame->apply();
        renderer.render(list);
    }

    // Reading one pixel waits for the frame to be complete, so the time includes the GPU work.
    void finish() { renderer.readPixels({0, 0, 1, 1}, sync); }
};

Scene& scene() {
    static Scene s;
    return s;
}

void report(benchmark::State& state) {
    state.counters["triangles"] = double(scene().renderer.stats().triangles);
    state.counters["drawCalls"] = double(scene().renderer.stats().drawCalls);
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::string label = std::to_string(std::thread::hardware_concurrency());
    label += " cores, LP_NUM_THREADS=";
    label += threads ? threads : "unset";
    state.SetLabel(label);
}

void BM_Frame(benchmark::State& state) {
    Scene& s = scene();
    for (auto _ : state) {
        s.draw();
        s.finish();
    }
    report(state);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FrameWithBlockingReadback(benchmark::State& state) {
    Scene& s = scene();
    const auto format = state.range(0) ? PixelFormat::RGBA32 : PixelFormat::RGB24;
    Texture2D target(kScreen.x, kScreen.y, format);
    for (auto _ : state) {
        s.draw();
        s.renderer.readPixels({0, 0, kScreen.x, kScreen.y}, target);
        benchmark::DoNotOptimize(target.pixels().data());
    }
    report(state);
}
BENCHMARK(BM_FrameWithBlockingReadback)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("rgba")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Full frame (scale 1) or the recorder's half-size frame (scale 2), RGBA, delivered a frame later.
void BM_FrameWithAsyncReadback(benchmark::State& state) {
    Scene& s = scene();
    const int scale = int(state.range(0));
    std::uint64_t checksum = 0;
    AsyncReadback capture(s.renderer, kScreen / scale, PixelFormat::RGBA32, [&](const CapturedFrame& f) {
        for (std::size_t i = 0; i < f.pixels.size(); i += std::size_t(f.width) * 4)
            checksum += f.pixels[i];
    });
    for (auto _ : state) {
        s.draw();
        capture.capture();
        capture.poll();
        s.finish();
    }
    capture.finish();
    benchmark::DoNotOptimize(checksum);
    report(state);
}
BENCHMARK(BM_FrameWithAsyncReadback)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("downscale")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// What each read-back costs the main thread once the frame is complete: the blocking read, or the
// capture and poll of the pixel-buffer ring (manual time: only those calls are timed).
void BM_ReadbackCostPerFrame(benchmark::State& state) {
    Scene& s = scene();
    const int mode = int(state.range(0)); // 0 blocking RGB24, 1 async full frame, 2 async half size
    Texture2D target(kScreen.x, kScreen.y, PixelFormat::RGB24);
    std::uint64_t checksum = 0;
    AsyncReadback capture(s.renderer, mode == 2 ? kScreen / 2 : kScreen, PixelFormat::RGBA32,
                          [&](const CapturedFrame& f) {
                              for (std::size_t i = 0; i < f.pixels.size(); i += std::size_t(f.width) * 4)
                                  checksum += f.pixels[i];
                          });
    for (auto _ : state) {
        s.draw();
        s.finish();
        const auto start = std::chrono::steady_clock::now();
        if (mode == 0) {
            s.renderer.readPixels({0, 0, kScreen.x, kScreen.y}, target);
        } else {
            capture.capture();
            capture.poll();
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    capture.finish();
    benchmark::DoNotOptimize(checksum);
    report(state);
}
BENCHMARK(BM_ReadbackCostPerFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgName("mode")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(100); // the timed part is small: a time target would run thousands of whole frames

} // namespace
} // namespace engine

BENCHMARK_MAIN();
