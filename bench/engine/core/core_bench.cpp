// The core's frame costs: ticking many components, many sleeping tasks, copying a big template.

#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"

#include <benchmark/benchmark.h>

using namespace engine;

namespace {

struct Spinner : Component {
    float angle = 0;
    void onFrame() override { angle += 0.5f; }
};

// The plain loop the frame tick is compared with: virtual calls over the same objects.
void BM_PlainVirtualLoop(benchmark::State& state) {
    Runtime rt;
    std::vector<Component*> comps;
    for (int i = 0; i < state.range(0); ++i)
        comps.push_back(&rt.scene().createObject("o").addComponent<Spinner>());
    for (auto _ : state) {
        for (Component* c : comps)
            c->onFrame();
        benchmark::ClobberMemory();
    }
    state.counters["ns/component"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualLoop)->Arg(10000);

// A whole frame of the runtime with N ticking components and nothing else.
void BM_FrameTick(benchmark::State& state) {
    Runtime rt;
    rt.clock().useFixedFrameTime(0.001f); // below the fixed step: most frames run no fixed step
    for (int i = 0; i < state.range(0); ++i)
        rt.scene().createObject("o").addComponent<Spinner>();
    rt.frame();
    for (auto _ : state)
        rt.frame();
    state.counters["ns/component"] =
        benchmark::Counter(static_cast<double>(state.range(0)),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameTick)->Arg(10000);

struct Sleeper : Component {
    Task sleep() { co_await seconds(1e6); }
};

// Frame cost with N tasks asleep on the timer queue: should not grow with N.
void BM_FrameWithSleepingTasks(benchmark::State& state) {
    Runtime rt;
    rt.clock().useFixedFrameTime(0.001f);
    auto& s = rt.scene().createObject("s").addComponent<Sleeper>();
    for (int i = 0; i < state.range(0); ++i)
        s.startTask(s.sleep());
    rt.frame();
    for (auto _ : state)
        rt.frame();
    state.counters["tasks"] = static_cast<double>(rt.tasks().liveCount());
}
BENCHMARK(BM_FrameWithSleepingTasks)->Arg(100)->Arg(10000);

struct Holder : Component {
    int value = 1;
    Ref<SceneObject> other;
};

// Copying a template of 1,000 objects, each with a component whose reference is remapped.
void BM_Instantiate1000(benchmark::State& state) {
    Runtime rt;
    rt.types().type<Holder>("Holder").field("value", &Holder::value).field("other", &Holder::other);
    SceneObject& root = rt.scene().createObject("T");
    SceneObject* prev = &root;
    for (int i = 0; i < 999; ++i) {
        SceneObject& o = rt.scene().createObject("n" + std::to_string(i), i % 10 == 0 ? &root : prev);
        o.addComponent<Holder>().other = Ref<SceneObject>(*prev);
        prev = &o;
    }
    root.setParent(&rt.scene().templates());
    for (auto _ : state) {
        SceneObject& copy = rt.instantiate(root);
        benchmark::DoNotOptimize(&copy);
        state.PauseTiming();
        rt.destroy(copy);
        rt.frame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
