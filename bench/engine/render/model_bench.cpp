// Animated skinned characters: 20 of about 5,000 triangles and 40 joints each, animated, at
// 1080 × 1920. The frame's CPU side (animation step, joint matrices, draw submission with the
// joint upload) is timed without waiting for the GPU; a 5 MiB model bundle loads on a worker
// thread, and its GPU upload is timed apart.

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

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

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
    // gathered, the draws submitted (uploading each mesh's joints).
    void frame() {
        using Clock = std::chrono::steady_clock;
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
        animation += t1 - t0;
        joints += t2 - t1;
        submission += t3 - t2;
        ++frames;
    }

    // Seconds spent in each part, summed over `frames`.
    std::chrono::duration<double> animation{}, joints{}, submission{};
    int frames = 0;
};

void BM_SkinnedCrowdCpu(benchmark::State& state) {
    Crowd crowd;
    crowd.animation = crowd.joints = crowd.submission = {};
    crowd.frames = 0;
    for (auto _ : state) {
        crowd.frame();
        state.PauseTiming();
        crowd.finish(); // the GPU's share stays out of the figure
        state.ResumeTiming();
    }
    state.counters["characters"] = double(crowd.skins.size());
    state.counters["triangles"] = double(crowd.renderer.stats().triangles);
    state.counters["joints"] = double(crowd.list.joints.size());
    const double perFrame = 1000.0 / std::max(1, crowd.frames);
    state.counters["animation_ms"] = crowd.animation.count() * perFrame;
    state.counters["joint_matrices_ms"] = crowd.joints.count() * perFrame;
    state.counters["submission_ms"] = crowd.submission.count() * perFrame;
}
BENCHMARK(BM_SkinnedCrowdCpu)->Unit(benchmark::kMillisecond)->UseRealTime();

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

void BM_ModelBundleLoadOnWorker(benchmark::State& state) {
    BigBundle big;
    Runtime rt;
    registerRenderTypes(rt.types());
    installRenderComponents(rt);
    for (auto _ : state) {
        // A fresh runtime asset cache each time: the model is read, not found.
        state.PauseTiming();
        Runtime fresh;
        registerRenderTypes(fresh.types());
        installRenderComponents(fresh);
        state.ResumeTiming();
        auto loaded = std::async(std::launch::async, [&] {
            std::string error;
            auto b = ContentBundle::load(fresh, big.path, error);
            if (!b) throw std::runtime_error(error);
            return b;
        });
        benchmark::DoNotOptimize(loaded.get());
    }
    state.counters["model_MiB"] = double(big.modelBytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ModelBundleLoadOnWorker)->Unit(benchmark::kMillisecond)->UseRealTime();

// The main thread's part of showing the loaded model: its first draw uploads the mesh.
void BM_ModelBundleGpuUpload(benchmark::State& state) {
    BigBundle big;
    Runtime rt;
    registerRenderTypes(rt.types());
    installRenderComponents(rt);
    std::string error;
    auto b = ContentBundle::load(rt, big.path, error);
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
