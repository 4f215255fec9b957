// The same busy scene as the world benchmark, built from scene objects and components: a frame
// with one fixed step (transforms handed over, the step, poses written back, callbacks raised),
// and a ray cast through the facade, which hands every change to the world first.

#include <benchmark/benchmark.h>

#include "engine/core/runtime.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/shape_colliders.h"

namespace {

using namespace engine;

struct OverlapCounter : Component {
    long* count = nullptr;
    void onTriggerEnter(Collider&) override { ++*count; }
    void onTriggerStay(Collider&) override { ++*count; }
    void onTriggerExit(Collider&) override { ++*count; }
};

struct BusyRuntime {
    Runtime rt;
    long callbacks = 0;

    BusyRuntime() {
        rt.clock().useFixedFrameTime(0.02f);
        installPhysics(rt);
        auto& ground = rt.scene().createObject("Ground");
        ground.transform().setPosition({0, -0.5f, 0});
        ground.addComponent<BoxCollider>().setSize({40, 1, 40});
        for (int i = 0; i < 200; ++i) {
            auto& piece = rt.scene().createObject("Piece");
            piece.transform().setPosition({float(i % 10) * 1.5f - 7.0f, 1.0f + float(i / 100) * 2.0f,
                                           float(i / 10 % 10) * 1.5f - 7.0f});
            if (i % 2)
                piece.addComponent<SphereCollider>();
            else
                piece.addComponent<BoxCollider>().setSize(glm::vec3(0.9f));
            piece.addComponent<Rigidbody>();
        }
        for (int i = 0; i < 50; ++i) {
            auto& zone = rt.scene().createObject("Zone");
            zone.transform().setPosition({float(i % 10) * 3.0f - 14.0f, 0.5f, float(i / 10) * 3.0f - 7.0f});
            auto& box = zone.addComponent<BoxCollider>();
            box.setSize({2, 1, 2});
            box.setTrigger(true);
            zone.addComponent<OverlapCounter>().count = &callbacks;
        }
        // Let the pile form so the measured frames carry resting contacts and overlaps.
        rt.frames(100);
        callbacks = 0;
    }
};

void BM_FrameWithOneFixedStep(benchmark::State& state) {
    BusyRuntime scene;
    for (auto _ : state)
        scene.rt.frame();
    state.counters["callbacks/frame"] =
        benchmark::Counter(double(scene.callbacks) / double(state.iterations()));
}
BENCHMARK(BM_FrameWithOneFixedStep)->Unit(benchmark::kMicrosecond);

void BM_FacadeRaycast(benchmark::State& state) {
    BusyRuntime scene;
    RaycastHit hit;
    for (auto _ : state)
        benchmark::DoNotOptimize(Physics::raycast({0, 20, 30}, {0, -0.6f, -1}, 100, hit));
}
BENCHMARK(BM_FacadeRaycast)->Unit(benchmark::kMicrosecond);

} // namespace
