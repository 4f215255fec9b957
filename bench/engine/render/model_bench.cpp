// Animated skinned characters: 20 of about 5,000 triangles and 40 joints each, animated, at
// 1080 × 1920. The frame's CPU side (animation step, joint matrices, draw submission with the
// joint upload) is timed without waiting for the GPU, and the driver's time in the mesh GL calls
// apart from ours; a 5 MiB model bundle loads through a bundle
// request (unpacked and decoded on its worker), and its GPU upload is timed apart.

#include "engine/animation/animation_component.h"
#include "engine/animation/animation_system.h"
#include "engine/bundle/bundle_archive.h"
#include "engine/bundle/content_bundle.h"
#include "engine/core/runtime.h"
#include "engine/render/gpu_context.h"
#include "engine/render/model_objects.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/renderer_components.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tube_model.h"

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <thread>

// C++ allocations made so far (the driver's own go through malloc and are not counted). The
// replaced operators pair malloc with free, which GCC can't see through once they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
std::atomic<long> gAllocations{0};

void* operator new(std::size_t size) {
    ++gAllocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace engine {
namespace {

constexpr glm::ivec2 kScreen{1080, 1920};

void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

vestro::testing::TubeOptions character() {
    vestro::testing::TubeOptions o;
    o.joints = 40;
    o.ringsPerJoint = 4;
    o.sides = 16; // 40 × 4 × 16 × 2 = 5,120 triangles
    o.bendDegrees = 12;
    return o;
}

struct Crowd {
    vestro::testing::TempFolder tmp{"model-bench"};
    Runtime rt;
    std::unique_ptr<GpuContext> context = createHeadlessContext(kScreen);
    Renderer renderer{*context};
    DrawList list;
    std::vector<SkinnedMeshRenderer*> skins;

    Crowd() {
        rt.clock().useFixedFrameTime(1.0f / 30.0f);
        registerRenderTypes(rt.types());
        registerAnimationTypes(rt.types());
        installRenderComponents(rt);
        installAnimation(rt);
        const auto file = tmp.path() / "character.glb";
        writeFile(file, vestro::testing::tubeGlb(character()));
        const ModelScene model = loadGltfFile(file.string());
        for (int i = 0; i < 20; ++i) {
            SceneObject& o = instantiateModel(rt, model, "Character" + std::to_string(i));
            o.transform().setPosition({float(i % 4) - 1.5f, float(i / 4) * 1.2f - 3.0f, 6.0f});
            o.transform().setLocalScale(glm::vec3(0.4f));
            auto& animation = o.addComponent<Animation>();
            for (const ClipPtr& clip : model.clips)
                animation.clips.push_back(clip);
            animation.play("Bend");
            skins.push_back(findNode(o, "Tube")->getComponent<SkinnedMeshRenderer>());
        }
        CameraView camera;
        camera.cameraToWorld = glm::mat4(1.0f);
        list.cameras.push_back(camera);
        frame();
        finish();
    }

    // Waits for the GPU by reading a pixel back.
    void finish() { renderer.readPixels({0, 0, 1, 1}, sync); }
    Texture2D sync{1, 1, PixelFormat::RGB24};

    // The frame's CPU side: the runtime's step (animation applied to the bones), the joint matrices
    // gathered, the draws submitted (the joints staged and uploaded). Returns our share of it in
    // seconds: all but the driver's time in the mesh GL calls (the renderer times those).
    double frame() {
        using Clock = std::chrono::steady_clock;
        const long allocated = gAllocations;
        const auto t0 = Clock::now();
        rt.frame();
        const auto t1 = Clock::now();
        list.meshes.clear();
        list.joints.clear();
        for (SkinnedMeshRenderer* s : skins)
            s->draw(list);
        const auto t2 = Clock::now();
        renderer.render(list);
        const auto t3 = Clock::now();
        const std::chrono::duration<double, std::milli> driverMs(renderer.stats().meshSubmitMs);
        animation += t1 - t0;
        joints += t2 - t1;
        submission += t3 - t2 - driverMs;
        driver += driverMs;
        allocations += gAllocations - allocated;
        ++frames;
        return std::chrono::duration<double>(t3 - t0 - driverMs).count();
    }

    // Time spent in each part, summed over `frames`.
    std::chrono::duration<double, std::milli> animation{}, joints{}, submission{}, driver{};
    long allocations = 0;
    int frames = 0;
};

// The row's time is our CPU cost of a frame (animation + joint matrices + submission without the
// driver's GL calls); driver_ms is what the GL calls took on top (here a software rasteriser, which
// shades the vertices in them).
void BM_SkinnedCrowdCpu(benchmark::State& state) {
    Crowd crowd;
    crowd.animation = crowd.joints = crowd.submission = crowd.driver = {};
    crowd.frames = 0;
    crowd.allocations = 0;
    for (auto _ : state) {
        state.SetIterationTime(crowd.frame());
        crowd.finish(); // the GPU's share stays out of the figure
    }
    state.counters["characters"] = double(crowd.skins.size());
    state.counters["triangles"] = double(crowd.renderer.stats().triangles);
    state.counters["joints"] = double(crowd.list.joints.size());
    const double frames = std::max(1, crowd.frames);
    state.counters["animation_ms"] = crowd.animation.count() / frames;
    state.counters["joint_matrices_ms"] = crowd.joints.count() / frames;
    state.counters["submission_ms"] = crowd.submission.count() / frames;
    state.counters["driver_ms"] = crowd.driver.count() / frames;
    state.counters["allocations"] = double(crowd.allocations) / frames;
}
BENCHMARK(BM_SkinnedCrowdCpu)->Unit(benchmark::kMillisecond)->UseManualTime();

// The same draws as plain meshes in their bind pose: what the renderer (here a software one, whose
// vertex work runs on the calling thread) costs without skinning, for comparison.
void BM_StaticCrowdSubmission(benchmark::State& state) {
    Crowd crowd;
    DrawList plain = crowd.list;
    for (MeshDraw& d : plain.meshes)
        d.jointCount = 0;
    plain.joints.clear();
    for (auto _ : state) {
        crowd.renderer.render(plain);
        state.PauseTiming();
        crowd.finish();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StaticCrowdSubmission)->Unit(benchmark::kMillisecond)->UseRealTime();

// A bundle of one model of about 5 MiB (65,000 vertices, 40 joints, two clips).
struct BigBundle {
    vestro::testing::TempFolder tmp{"model-bundle-bench"};
    std::string path;
    std::uintmax_t modelBytes = 0;
    BigBundle() {
        vestro::testing::TubeOptions o;
        o.joints = 40;
        o.ringsPerJoint = 40;
        o.sides = 40;
        const auto folder = tmp.path() / "content";
        std::filesystem::create_directories(folder);
        writeFile(folder / "big.glb", vestro::testing::tubeGlb(o));
        modelBytes = std::filesystem::file_size(folder / "big.glb");
        std::ofstream(folder / "manifest.json")
            << R"({"format": "vestro-bundle", "version": 1, "templates": [{"name": "Big", "model": "big.glb"}]})";
        path = (tmp.path() / "big.bundle").string();
        std::string error;
        if (!bundle::pack(folder.string(), path, error, nullptr)) throw std::runtime_error(error);
    }
};

// A runtime with what loading a model bundle needs (the model loader and its decoding step).
std::unique_ptr<Runtime> modelRuntime() {
    auto rt = std::make_unique<Runtime>();
    registerRenderTypes(rt->types());
    installRenderComponents(*rt);
    return rt;
}

// Loading it as the app does: a request whose worker unpacks the archive and decodes the model,
// polled by the main thread (every half millisecond here), which builds the objects from what was
// decoded. The time runs from the request to the built templates; main_thread_ms is the polls'
// share of it, longest_poll_ms the longest of them (the GPU upload is timed apart, below).
void BM_ModelBundleRequest(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    BigBundle big;
    Clock::duration mainThread{}, longest{};
    for (auto _ : state) {
        state.PauseTiming();
        auto rt = modelRuntime(); // a fresh asset cache each time: the model is decoded, not found
        state.ResumeTiming();
        auto request = BundleRequest::load(big.path);
        for (;;) {
            const auto t0 = Clock::now();
            const bool done = request.isDone();
            const auto poll = Clock::now() - t0;
            mainThread += poll;
            longest = std::max(longest, poll);
            if (done) break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        if (request.failed()) {
            state.SkipWithError(request.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(request.bundle()->templateNamed("Big"));
        state.PauseTiming();
        request = {};
        rt.reset();
        state.ResumeTiming();
    }
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    state.counters["model_MiB"] = double(big.modelBytes) / (1024.0 * 1024.0);
    state.counters["main_thread_ms"] =
        ms(mainThread) / double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["longest_poll_ms"] = ms(longest);
}
BENCHMARK(BM_ModelBundleRequest)->Unit(benchmark::kMillisecond)->UseRealTime();

// The main thread's part of showing the loaded model: its first draw uploads the mesh.
void BM_ModelBundleGpuUpload(benchmark::State& state) {
    BigBundle big;
    auto rt = modelRuntime();
    std::string error;
    auto b = ContentBundle::load(*rt, big.path, error);
    if (!b) throw std::runtime_error(error);
    auto context = createHeadlessContext({64, 64});
    Renderer renderer(*context);
    const MeshPtr mesh =
        findNode(*b->templateNamed("Big"), "Tube")->getComponent<SkinnedMeshRenderer>()->mesh;
    DrawList list;
    list.cameras.emplace_back();
    list.meshes.push_back({mesh, nullptr, glm::mat4(1.0f)});
    Texture2D sync{1, 1, PixelFormat::RGB24};
    for (auto _ : state) {
        mesh->apply(); // changed: uploaded again
        renderer.render(list);
        renderer.readPixels({0, 0, 1, 1}, sync);
    }
}
BENCHMARK(BM_ModelBundleGpuUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace engine

BENCHMARK_MAIN();
