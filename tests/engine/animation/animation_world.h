#pragma once
// A runtime with animation installed, for the component-layer tests: a Probe component that
// records the operations animation events call and has fields clips can drive, a controller
// loader for inline JSON, and a temporary folder of its own per test.

#include "engine/animation/animation_assets.h"
#include "engine/animation/animation_component.h"
#include "engine/animation/animator.h"
#include "engine/animation/name_hash.h"
#include "engine/animation/state_behaviour_registry.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_file.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::fixtures {

/// Records the operations called on it as "name(argument)" lines.
class Probe : public Component {
  public:
    std::vector<std::string> calls;
    float level = 0;
    int count = 0;
    bool lit = false;

    void ping() { calls.push_back("ping()"); }
    void hit(int strength) { calls.push_back("hit(" + std::to_string(strength) + ")"); }
    void say(std::string text) { calls.push_back("say(" + text + ")"); }
    void fail() { throw std::runtime_error("probe refused"); }
};

struct AnimationWorld : ::testing::Test {
    Runtime rt;
    LogCapture log;

    AnimationWorld() {
        rt.clock().useFixedFrameTime(0.1f);
        installAnimation(rt);
        registerAnimationTypes(rt.types());
        rt.types()
            .type<Probe>("Probe")
            .field("level", &Probe::level)
            .field("count", &Probe::count)
            .field("lit", &Probe::lit)
            .operation("ping", &Probe::ping)
            .operation("hit", &Probe::hit)
            .operation("say", &Probe::say)
            .operation("fail", &Probe::fail);
    }
    /// A controller from inline JSON, checked against the runtime's behaviour registry.
    ControllerPtr controller(const std::string& json) {
        return loadControllerAsset(nlohmann::json::parse(json), "", &stateBehaviours(rt));
    }
    /// A clip from inline JSON.
    static ClipPtr clip(const std::string& json) { return loadClipAsset(nlohmann::json::parse(json), ""); }
    /// An object with an Animator running the controller.
    Animator& animated(const std::string& name, const std::string& controllerJson) {
        auto& o = rt.scene().createObject(name);
        auto& a = o.addComponent<Animator>();
        a.controller = controller(controllerJson);
        return a;
    }

    /// This test's own temporary folder (made on first use, removed afterwards).
    const std::string& folder() {
        if (!folder_) {
            folder_.emplace("anim");
            folderPath_ = folder_->path().string();
        }
        return folderPath_;
    }
    /// Writes a file in the test folder; returns its path.
    std::string write(const std::string& name, const std::string& text) {
        folder();
        return folder_->write(name, text).string();
    }

  private:
    std::optional<vestro::testing::TempFolder> folder_;
    std::string folderPath_;
};

} // namespace engine::fixtures
