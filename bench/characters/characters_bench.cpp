// Ten characters of the demo content on one print-sized stage, animated and steered: two copies of
// Tap Friends (eight skinned critters, their tap counters, skins and long press) and Dino Trail (the
// rex walking and turning on the joystick's axes, the brachiosaur and its skeleton switch); beside
// them the two vehicles, steered too: the Toy Car on its four physics wheels and the Moon Rover
// (its body a rigid body), with their blinking lamps, particles and the physics step. Every
// second the critters are tapped through their components and the brachiosaur nods, so clips change
// and blend in. Frames run the whole runtime without drawing (the GPU's share is not the CPU's);
// the empty row is the same runtime with no content, so the difference is what the characters cost.
// The dinosaur row is the family (the baby hatching and walking to its father, who plays with it) and
// the park (the raptor walking on the stick), each on its print.

#include "app/host/host.h"
#include "characters/tap_counters.h"
#include "engine/animation/animator.h"
#include "engine/bundle/content_bundle.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_file.h"
#include "platform/engine.h"
#include "platform/virtual_input.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

vestro::HostOptions options() {
    vestro::HostOptions o;
    o.rendering = vestro::HostOptions::Rendering::Components;
    o.screen = glm::ivec2(1080, 1920);
    o.frameTime = 1.0f / 60.0f;
    o.tracking = false;
    o.media = false;
    o.web = false;
    return o;
}

enum class Cast { None, TenCharacters, Dinosaurs };

struct Stage {
    vestro::Host host{options()};
    engine::Runtime& rt = host.runtime();
    std::vector<std::shared_ptr<engine::ContentBundle>> bundles;
    std::vector<engine::Animator*> critters;
    std::vector<tapAnim*> taps;
    int frame = 0;

    explicit Stage(Cast cast) {
        engine::Log::setStdout(false);
        rt.activateScene(engine::SceneFile::fromJson(
            rt, engine::Json::parse(R"({"objects": [{"name": "Print"}, {"name": "Stick", "active": false},
                                        {"name": "MainData", "components": [{"type": "maindata", "joystick": "Stick"}]},
                                        {"name": "The_Merry_Eggling_Unlocked", "components": [{"type": "babydinoController"}]}]})"),
            "stage"));
        if (cast == Cast::TenCharacters) {
            place("tap_friends", "Tap_Friends", glm::vec3(-0.12f, 0, 0));
            place("tap_friends", "Tap_Friends", glm::vec3(0.12f, 0, 0));
            place("dino_trail", "Dino_Trail", glm::vec3(0, 0, 0.15f));
            place("toy_car", "Toy_Car", glm::vec3(-0.36f, 0, 0));
            place("moon_rover", "Moon_Rover", glm::vec3(0.36f, 0, 0));
        } else if (cast == Cast::Dinosaurs) {
            place("dino_family", "Dino_Family", glm::vec3(-0.12f, 0, 0));
            place("dino_park", "Dino_Park", glm::vec3(0.12f, 0, 0));
        }
        engine::VirtualInput::setAxis("Vertical1", 0.6f);
        engine::VirtualInput::setAxis("Horizontal1", cast == Cast::Dinosaurs ? -0.3f : 0.3f);
        engine::VirtualInput::setAxis("Vertical2", 0.6f);
        rt.frame();
        for (auto* a : rt.find("Print", true)->getComponentsInChildren<engine::Animator>(true))
            critters.push_back(a);
        taps = rt.find("Print", true)->getComponentsInChildren<tapAnim>(true);
        if (cast == Cast::TenCharacters && (critters.size() < 12 || taps.size() != 6))
            throw std::runtime_error("the demo characters did not come: " + std::to_string(critters.size()) +
                                     " animators, " + std::to_string(taps.size()) + " tap counters");
    }

    void place(const std::string& key, const std::string& name, glm::vec3 at) {
        std::string error;
        auto bundle = engine::ContentBundle::load(rt, std::string(VESTRO_DEMO_BUNDLES) + "/" + key, error);
        if (!bundle) throw std::runtime_error(error);
        engine::SceneObject& copy = engine::instantiate(*bundle->templateNamed(name), rt.find("Print", true));
        copy.transform().setLocalPosition(at);
        bundles.push_back(bundle);
    }

    /// One frame; once a second the critters are tapped and every animator gets its action.
    void step() {
        if (++frame % 60 == 0) {
            for (auto* t : taps)
                t->onPointerDown();
            for (auto* a : critters) {
                a->setTrigger("act");
                a->setTrigger("action");
            }
        }
        if (frame % 240 == 0) // the counters start over, as when the print is found again
            for (auto* t : taps) {
                t->onDisable();
                t->onEnable();
            }
        rt.frame();
    }
};

/// A bone's local rotation: it changes while the clips play.
glm::quat pose(Stage& stage, const char* bone) {
    auto* o = stage.rt.find(bone, true);
    return o ? o->transform().localRotation() : glm::quat(1, 0, 0, 0);
}

/// Throws unless the characters came alive: the rex walks and swings its tail, the baby is out of its egg.
void checkAlive(Stage& stage, Cast cast, glm::quat tailBefore, const char* tail) {
    if (cast == Cast::TenCharacters) {
        auto* rex = stage.rt.find("Print/Dino_Trail/Stage/Rex", true);
        if (!rex || rex->transform().localPosition() == glm::vec3(-0.05f, 0, 0.02f) || pose(stage, tail) == tailBefore)
            throw std::runtime_error("the rex neither walks nor moves its tail");
        // Both start facing +z (the car at z -0.06, the rover on its start's origin); steered, they go ahead.
        const std::pair<const char*, float> vehicles[] = {{"Print/Toy_Car/Stage/Car", -0.06f},
                                                          {"Print/Moon_Rover/Stage/Rover Start/Rover", 0.0f}};
        for (auto [vehicle, startZ] : vehicles) {
            auto* o = stage.rt.find(vehicle, true);
            if (!o || o->transform().localPosition().z < startZ + 0.005f)
                throw std::runtime_error(std::string(vehicle) + " was not driven");
        }
    }
    if (cast == Cast::Dinosaurs) {
        auto* baby = stage.rt.find("Print/Dino_Family/Stage/Family/Baby", true);
        if (!baby || baby->transform().localPosition() == glm::vec3(0, 0, 4))
            throw std::runtime_error("the baby dinosaur did not leave its egg");
    }
}

void runFrames(benchmark::State& state, Cast cast) {
    Stage stage(cast);
    const char* tail = "Print/Dino_Trail/Stage/Rex/Armature/Hips/Tail";
    const glm::quat before = pose(stage, tail);
    for (int i = 0; i < 120; ++i) // past the first clip changes
        stage.step();
    checkAlive(stage, cast, before, tail);
    for (auto _ : state)
        stage.step();
    state.counters["animators"] = static_cast<double>(stage.critters.size());
}

void BM_TenCharactersFrame(benchmark::State& state) {
    runFrames(state, Cast::TenCharacters);
}
void BM_DinosaurPrintsFrame(benchmark::State& state) {
    runFrames(state, Cast::Dinosaurs);
}
void BM_EmptyFrame(benchmark::State& state) {
    runFrames(state, Cast::None);
}

} // namespace

BENCHMARK(BM_TenCharactersFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DinosaurPrintsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
