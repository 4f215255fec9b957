#include "platform/ar_tracking.h"

#include "engine/core/runtime.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

struct Handler : Component {
    std::vector<std::string>* log = nullptr;
    void onCreate() override {
        auto* t = getComponent<ImageTarget>();
        t->targetFound.add([this] { log->push_back(name() + " found"); });
        t->targetLost.add([this] { log->push_back(name() + " lost"); });
    }
};

struct Tracking : ::testing::Test {
    Runtime rt;
    ScriptedTracking* script = nullptr;
    std::vector<std::string> log;
    void SetUp() override {
        installTracking(rt, std::make_unique<ScriptedTracking>());
        script = scriptedTracking(rt);
        rt.clock().useFixedFrameTime(0.02f);
    }
    SceneObject& target(const std::string& name, SceneObject* parent = nullptr) {
        auto& o = rt.scene().createObject(name, parent);
        o.addComponent<ImageTarget>();
        o.addComponent<Handler>().log = &log;
        return o;
    }
};

TEST_F(Tracking, FoundAndLostReachTheRightTargetsInOrder) {
    target("Rocket_Unlocked");
    target("Siren_Wagon_Frenzy_Unlocked");
    script->found("Siren_Wagon_Frenzy_Unlocked");
    script->found("Rocket_Unlocked");
    script->found("Rocket_Unlocked"); // already found: no second event
    EXPECT_TRUE(log.empty()) << "events are delivered in the frame, not when scripted";
    rt.frame();
    script->lost("Rocket_Unlocked");
    rt.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Siren_Wagon_Frenzy_Unlocked found", "Rocket_Unlocked found",
                                             "Rocket_Unlocked lost"}));
}

TEST_F(Tracking, RenamedObjectKeepsItsPrint) {
    auto& t = target("Tiger");
    t.setName("Bear");
    script->found("Tiger");
    rt.frame();
    EXPECT_EQ(log, (std::vector<std::string>{"Bear found"}));
    EXPECT_TRUE(t.getComponent<ImageTarget>()->isTracked());
}

TEST_F(Tracking, FoundTargetFollowsPoseRelativeToTheARCamera) {
    auto& cam = rt.scene().createObject("ARCamera");
    cam.addComponent<ARCamera>();
    cam.transform().setPosition({0, 1, 0});
    auto& t = target("Print");
    script->found("Print", TargetPose{{0, 0, 2}, glm::quat(1, 0, 0, 0)});
    rt.frame();
    EXPECT_NEAR(t.transform().position().y, 1.0f, 1e-5f);
    EXPECT_NEAR(t.transform().position().z, 2.0f, 1e-5f);
}

TEST_F(Tracking, DestroyedTargetGetsNoEvents) {
    auto& t = target("Gone");
    rt.destroy(t);
    rt.frame();
    script->found("Gone");
    rt.frame();
    EXPECT_TRUE(log.empty());
}

} // namespace
