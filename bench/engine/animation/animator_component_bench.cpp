// Frame time with many animated characters through the component layer: 500 objects, each with an
// Animator on the shared character controller, the child objects its curves move, show and hide,
// and a component whose operation the clips' events call. Parameters change now and then, as
// game code would change them. The frame without the animators shows what the rest of the frame
// costs on its own.

#include "character_controller.h"

#include "engine/animation/animator.h"
#include "engine/core/runtime.h"
#include "engine/core/type_registry.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

struct Footsteps : engine::Component {
    long steps = 0;
    void step() { ++steps; }
};

void AnimatorFrame(benchmark::State& state) {
    const bool animate = state.range(1) != 0;
    engine::Runtime rt;
    rt.clock().useFixedFrameTime(1.0f / 60);
    engine::installAnimation(rt);
    engine::registerAnimationTypes(rt.types());
    rt.types().type<Footsteps>("Footsteps").operation("step", &Footsteps::step);
    auto controller = bench::characterController();
    std::vector<engine::Animator*> animators;
    for (int i = 0; i < state.range(0); ++i) {
        auto& o = rt.scene().createObject("Character " + std::to_string(i));
        auto& body = rt.scene().createObject("Body", &o);
        rt.scene().createObject("Arm", &body);
        rt.scene().createObject("Fx", &o);
        o.addComponent<Footsteps>();
        auto& a = o.addComponent<engine::Animator>();
        a.controller = controller;
        a.setEnabled(animate);
        animators.push_back(&a);
    }
    long frame = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < animators.size() && animate; ++i) {
            auto* a = animators[i];
            if ((frame + static_cast<long>(i)) % 60 == 0) a->setBool("walk", !a->getBool("walk"));
            if ((frame + static_cast<long>(i)) % 240 == 0) a->setTrigger("action");
        }
        rt.frame();
        ++frame;
    }
    state.counters["animators"] = static_cast<double>(animate ? state.range(0) : 0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AnimatorFrame)
    ->Args({500, 1})
    ->Args({500, 0})
    ->ArgNames({"objects", "animated"})
    ->Unit(benchmark::kMicrosecond);

} // namespace
