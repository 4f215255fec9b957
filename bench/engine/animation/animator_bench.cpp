// Frame cost of the animation layer: many animators of a typical character controller (a looping
// idle and walk with nine transform curves each, a one-shot action with an event), all updated
// once per 60 Hz frame, with parameters changing now and then as game code would change them.

#include "engine/animation/animation_json.h"
#include "engine/animation/animator_instance.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

nlohmann::json clip(const char* name, bool loop, float length) {
    const char* properties[] = {"position.x", "position.y", "position.z", "rotation.x", "rotation.y",
                                "rotation.z", "scale.x",    "scale.y",    "scale.z"};
    nlohmann::json c = {
        {"name", name}, {"length", length}, {"loop", loop}, {"curves", nlohmann::json::array()}};
    for (const char* p : properties) {
        nlohmann::json keys = nlohmann::json::array();
        for (int k = 0; k <= 8; ++k)
            keys.push_back({length * k / 8, k % 3});
        c["curves"].push_back({{"path", "Body/Arm"}, {"property", p}, {"keys", keys}});
    }
    c["curves"].push_back(
        {{"path", "Fx"}, {"property", "active"}, {"keys", {{0, true}, {length / 2, false}}}});
    c["events"] = {{{"time", length / 2}, {"function", "step"}}};
    return c;
}

engine::ControllerPtr characterController() {
    nlohmann::json doc = {
        {"name", "character"},
        {"parameters",
         {{{"name", "walk"}, {"type", "bool"}},
          {{"name", "speed"}, {"type", "float"}, {"default", 1}},
          {{"name", "action"}, {"type", "trigger"}}}},
        {"clips", {clip("idle", true, 2), clip("walk", true, 1), clip("act", false, 1.5f)}},
        {"layers",
         {{{"name", "Base Layer"},
           {"states",
            {{{"name", "idle"}, {"clip", "idle"}},
             {{"name", "walk"}, {"clip", "walk"}, {"speedParameter", "speed"}},
             {{"name", "act"}, {"clip", "act"}}}},
           {"transitions",
            {{{"from", "idle"}, {"to", "walk"}, {"conditions", {{{"parameter", "walk"}}}}},
             {{"from", "walk"}, {"to", "idle"}, {"conditions", {{{"parameter", "walk"}, {"op", "false"}}}}},
             {{"from", "*"}, {"to", "act"}, {"conditions", {{{"parameter", "action"}}}}},
             {{"from", "act"}, {"to", "idle"}, {"exitTime", 1}, {"duration", 0.2}}}}}}}};
    return engine::loadAnimatorController(doc, "bench");
}

void AnimatorUpdate(benchmark::State& state) {
    auto controller = characterController();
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
