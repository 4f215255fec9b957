// The cost of one fixed step in a busy scene: 200 bodies piling up on the ground and 50 trigger
// volumes they fall through, events gathered; and of a tap's ray cast into that scene.

#include <benchmark/benchmark.h>

#include "engine/physics/physics_world.h"

namespace {

constexpr float kStep = 0.02f;

struct BusyScene {
    engine::PhysicsWorld world;

    BusyScene() {
        engine::ColliderDesc ground;
        ground.shape = engine::Shape::box({40.0f, 1.0f, 40.0f});
        ground.pose.position = {0.0f, -0.5f, 0.0f};
        world.createCollider(ground);

        for (int i = 0; i < 200; ++i) {
            engine::BodyDesc body;
            body.pose.position = {float(i % 10) * 1.5f - 7.0f, 1.0f + float(i / 100) * 2.0f,
                                  float(i / 10 % 10) * 1.5f - 7.0f};
            engine::ColliderDesc collider;
            collider.body = world.createBody(body);
            collider.shape = i % 2 ? engine::Shape::sphere(0.5f) : engine::Shape::box(glm::vec3(0.9f));
            collider.info.name = "Piece";
            world.createCollider(collider);
        }
        for (int i = 0; i < 50; ++i) {
            engine::ColliderDesc zone;
            zone.shape = engine::Shape::box({2.0f, 1.0f, 2.0f});
            zone.pose.position = {float(i % 10) * 3.0f - 14.0f, 0.5f, float(i / 10) * 3.0f - 7.0f};
            zone.trigger = true;
            zone.info.name = "Zone";
            world.createCollider(zone);
        }
        // Let the pile form so the measured steps carry resting contacts and overlaps.
        for (int i = 0; i < 100; ++i)
            world.step(kStep);
        world.takeEvents();
    }
};

void BM_StepBusyScene(benchmark::State& state) {
    BusyScene scene;
    std::size_t events = 0;
    for (auto _ : state) {
        scene.world.step(kStep);
        events += scene.world.takeEvents().size();
    }
    state.counters["events/step"] = benchmark::Counter(double(events) / double(state.iterations()));
}
BENCHMARK(BM_StepBusyScene)->Unit(benchmark::kMicrosecond);

void BM_TapRaycast(benchmark::State& state) {
    BusyScene scene;
    engine::Ray ray{{0.0f, 20.0f, 30.0f}, {0.0f, -0.6f, -1.0f}};
    for (auto _ : state)
        benchmark::DoNotOptimize(scene.world.pick(ray));
}
BENCHMARK(BM_TapRaycast)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
