// Frame cost of the animation layer: many animators of a typical character controller (a looping
// idle and walk with nine transform curves each, a one-shot action with an event), all updated
// once per 60 Hz frame, with parameters changing now and then as game code would change them.

#include "character_controller.h"

#include "engine/animation/animation_json.h"
#include "engine/animation/animator_instance.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void AnimatorUpdate(benchmark::State& state) {
    auto controller = bench::characterController();
    std::vector<engine::AnimatorInstance> animators;
    for (int i = 0; i < state.range(0); ++i)
        animators.emplace_back(controller);
    long frame = 0;
    std::size_t values = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < animators.size(); ++i) {
            auto& a = animators[i];
            // Every animator changes its mind about once a second, at its own moment.
            if ((frame + static_cast<long>(i)) % 60 == 0) a.setBool("walk", !a.getBool("walk"));
            if ((frame + static_cast<long>(i)) % 240 == 0) a.setTrigger("action");
            a.update(1.0f / 60);
            values += a.values().size();
        }
        ++frame;
    }
    benchmark::DoNotOptimize(values);
    state.counters["animators"] = static_cast<double>(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AnimatorUpdate)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
