// The model-manipulation gestures on a 1080 × 1920 screen, fed real touches frame by frame.

#include "engine/core/main_camera.h"
#include "engine/physics/physics_system.h"
#include "interaction/demo_one.h"
#include "interaction/gesture_types.h"
#include "interaction/pinch_zoom.h"
#include "interaction/raycast.h"
#include "interaction/rottttt.h"
#include "platform/engine.h"
#include "platform/touch_gestures.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

struct GestureWorld {
    engine::Runtime rt;
    explicit GestureWorld(const std::string& components,
                          engine::Platform platform = engine::Platform::Android) {
        registerGestureTypes(rt.types());
        engine::installTouchGestures(rt);
        rt.clock().useFixedFrameTime(0.02f);
        rt.app().screenWidth = 1080;
        rt.app().screenHeight = 1920;
        rt.app().platform = platform;
        rt.activateScene(engine::SceneFile::fromJson(
            rt,
            engine::Json::parse(R"({"objects": [{"name": "Model", "components": [)" + components +
                                R"(]}, {"name": "Item"}]})"),
            "gestures"));
        rt.frame();
    }
    engine::Transform& model() { return rt.find("Model")->transform(); }
    engine::Transform& item() { return rt.find("Item")->transform(); }

    /// Two fingers about (540, 960), `from` px apart, moved to `to` px apart in `frames` even steps.
    void pinch(float from, float to, int frames = 1) {
        rt.input().touchBegin(0, {540 - from / 2, 960});
        rt.input().touchBegin(1, {540 + from / 2, 960});
        rt.frame();
        for (int i = 1; i <= frames; ++i) {
            const float d = from + (to - from) * static_cast<float>(i) / static_cast<float>(frames);
            rt.input().touchMove(0, {540 - d / 2, 960});
            rt.input().touchMove(1, {540 + d / 2, 960});
            rt.frame();
        }
        lift(2);
    }
    /// Two fingers 300 px apart about (540, 960), the line turned by `degrees` in `frames` steps;
    /// `beforeStep(i)` runs before step i.
    void twist(float degrees, int frames, const std::function<void(int)>& beforeStep = {}) {
        auto at = [](float deg, int finger) {
            const float r = deg / 57.29578f;
            const glm::vec2 d{150 * std::cos(r), 150 * std::sin(r)};
            return finger == 0 ? glm::vec2(540, 960) - d : glm::vec2(540, 960) + d;
        };
        rt.input().touchBegin(0, at(0, 0));
        rt.input().touchBegin(1, at(0, 1));
        rt.frame();
        for (int i = 1; i <= frames; ++i) {
            if (beforeStep) beforeStep(i);
            const float deg = degrees * static_cast<float>(i) / static_cast<float>(frames);
            rt.input().touchMove(0, at(deg, 0));
            rt.input().touchMove(1, at(deg, 1));
            rt.frame();
        }
        lift(2);
    }
    /// One finger from (x, y) moved by dx in one frame.
    void drag(float x, float y, float dx) {
        rt.input().touchBegin(0, {x, y});
        rt.frame();
        rt.input().touchMove(0, {x + dx, y});
        rt.frame();
        lift(1);
    }
    void lift(int fingers) {
        for (int id = 0; id < fingers; ++id)
            rt.input().touchEnd(id);
        rt.frame();
    }
};

void expectVec(glm::vec3 got, glm::vec3 want, const std::string& what, float tol = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

/// Angles compared on the circle: 350 and -10 are the same turn.
void expectAngles(glm::vec3 got, glm::vec3 want, const std::string& what, float tol = 2e-2f) {
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(std::remainder(got[i] - want[i], 360.0f), 0.0f, tol) << what << " axis " << i;
}

} // namespace

TEST(Gestures, TouchesTurnAndResizeWithinTheirBounds) {
    struct Case {
        std::string what;
        std::string component;
        std::function<void(GestureWorld&)> act;
        std::function<engine::Transform&(GestureWorld&)> target;
        glm::vec3 scale;
        glm::vec3 euler;
        engine::Platform platform = engine::Platform::Android;
    };
    auto model = [](GestureWorld& w) -> engine::Transform& { return w.model(); };
    auto item = [](GestureWorld& w) -> engine::Transform& { return w.item(); };
    const Case cases[] = {
        // One finger 100 px to the right turns the model by -100 degrees about its Y axis.
        {"pinchZoom drag right",
         R"({"type": "pinchZoom"})",
         [](GestureWorld& w) { w.drag(300, 960, 100); },
         model,
         {1, 1, 1},
         {0, -100, 0}},
        {"pinchZoom drag outside the band",
         R"({"type": "pinchZoom"})",
         [](GestureWorld& w) { w.drag(300, 200, 100); },
         model,
         {1, 1, 1},
         {0, 0, 0}},
        // Spreading by 192 px: 1 + 192 / 1920 = 1.1.
        {"pinchZoomSion spread",
         R"({"type": "pinchZoomSion"})",
         [](GestureWorld& w) { w.pinch(200, 392); },
         model,
         {1.1f, 1.1f, 1.1f},
         {0, 0, 0}},
        // Closing by 576 px would give 0.7: the clamp writes 0.8 on every axis.
        {"pinchZoomSion close to 0.7",
         R"({"type": "pinchZoomSion"})",
         [](GestureWorld& w) { w.pinch(700, 124); },
         model,
         {0.8f, 0.8f, 0.8f},
         {0, 0, 0}},
        {"pinchZoomSion spread past 1.5",
         R"({"type": "pinchZoomSion"})",
         [](GestureWorld& w) {
             w.pinch(100, 1000); // 1.47
             w.pinch(100, 1000);
         },
         model,
         {1.5f, 1.5f, 1.5f},
         {0, 0, 0}},
        // Android: 25 × 38.4 / 1920 = 0.5 larger.
        {"pinchzoomcreator on Android",
         R"({"type": "pinchzoomcreator"})",
         [](GestureWorld& w) {
             pinchzoomcreator::objZoom = &w.item();
             w.pinch(200, 238.4f);
         },
         item,
         {1.5f, 1.5f, 1.5f},
         {0, 0, 0}},
        // The same spread on a desktop is five times slower.
        {"pinchzoomcreator elsewhere",
         R"({"type": "pinchzoomcreator"})",
         [](GestureWorld& w) {
             pinchzoomcreator::objZoom = &w.item();
             w.pinch(200, 238.4f);
         },
         item,
         {1.1f, 1.1f, 1.1f},
         {0, 0, 0},
         engine::Platform::Other},
        {"pinchzoomcreator past 4",
         R"({"type": "pinchzoomcreator"})",
         [](GestureWorld& w) {
             pinchzoomcreator::objZoom = &w.item();
             w.pinch(100, 900, 4);
         },
         item,
         {4, 4, 4},
         {0, 0, 0}},
        {"pinchzoomcreator under 0.5",
         R"({"type": "pinchzoomcreator"})",
         [](GestureWorld& w) {
             pinchzoomcreator::objZoom = &w.item();
             w.pinch(900, 100, 4);
         },
         item,
         {0.5f, 0.5f, 0.5f},
         {0, 0, 0}},
        {"pinchzoomcreator with nothing held",
         R"({"type": "pinchzoomcreator"})",
         [](GestureWorld& w) {
             pinchzoomcreator::objZoom = nullptr;
             w.pinch(200, 600);
         },
         item,
         {1, 1, 1},
         {0, 0, 0}},
        // One finger 30 px to the right turns objRotate by -30 degrees about its Z axis.
        {"Rottttt drag right",
         R"({"type": "Rottttt", "objRotate": "Item"})",
         [](GestureWorld& w) { w.drag(300, 100, 30); },
         item,
         {1, 1, 1},
         {0, 0, -30}},
        {"Rottttt pinch past maxScl",
         R"({"type": "Rottttt", "objRotate": "Item", "zmble": true, "maxScl": 1.3})",
         [](GestureWorld& w) { w.pinch(200, 400); },
         item,
         {1.3f, 1.3f, 1.3f},
         {0, 0, 0}},
        {"Rottttt pinch without zmble",
         R"({"type": "Rottttt", "objRotate": "Item", "maxScl": 1.3})",
         [](GestureWorld& w) { w.pinch(200, 400); },
         item,
         {1, 1, 1},
         {0, 0, 0}},
        // Android: mov = 0.5 × 0.02 = 0.01. The recognizer is made on the first move, so the first
        // 5-degree step of the first twist is not seen: 35 degrees turn the item by -0.35.
        {"DemoOne twist on Android",
         R"({"type": "DemoOne", "cube": "Item"})",
         [](GestureWorld& w) { w.twist(40, 8); },
         item,
         {1, 1, 1},
         {0, 0, -0.35f}},
        // On the macOS player mov = 2 × 0.02 = 0.04; clockwise turns it the other way.
        {"DemoOne clockwise on macOS",
         R"({"type": "DemoOne", "cube": "Item"})",
         [](GestureWorld& w) { w.twist(-40, 8); },
         item,
         {1, 1, 1},
         {0, 0, 1.4f},
         engine::Platform::MacDesktop},
        // Elsewhere mov keeps its value: 0 unless the scene sets it.
        {"DemoOne elsewhere",
         R"({"type": "DemoOne", "cube": "Item"})",
         [](GestureWorld& w) { w.twist(40, 8); },
         item,
         {1, 1, 1},
         {0, 0, 0},
         engine::Platform::Other},
    };
    for (const Case& c : cases) {
        GestureWorld w(c.component, c.platform);
        c.act(w);
        expectVec(c.target(w).localScale(), c.scale, c.what + " scale");
        expectAngles(c.target(w).localEulerAngles(), c.euler, c.what + " angles");
        pinchzoomcreator::objZoom = nullptr;
    }
}

TEST(Gestures, ThreeFingersOrBrokenTouchesChangeNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const char* component :
         {R"({"type": "pinchZoomSion"})", R"({"type": "pinchZoom"})",
          R"({"type": "Rottttt", "objRotate": "Model", "zmble": true, "maxScl": 3})"}) {
        GestureWorld w(component);
        auto& in = w.rt.input();
        in.touchBegin(0, {400, 960});
        in.touchBegin(1, {700, 960});
        in.touchBegin(2, {500, 1200});
        w.rt.frame();
        in.touchMove(0, {100, 960});
        in.touchMove(1, {1000, 960});
        w.rt.frame();
        w.lift(3);
        // Fingers off the screen and positions that are no number.
        in.touchBegin(0, {-500, 99999});
        w.rt.frame();
        in.touchMove(0, {nan, nan});
        w.rt.frame();
        in.touchBegin(1, {nan, 960});
        w.rt.frame();
        in.touchMove(1, {std::numeric_limits<float>::infinity(), 960});
        w.rt.frame();
        w.lift(2);
        expectVec(w.model().localScale(), {1, 1, 1}, component);
        expectAngles(w.model().localEulerAngles(), {0, 0, 0}, component);
    }
}

TEST(Gestures, KeyRHeldTurnsByMinusTenDegreesEachTick) {
    for (const char* component :
         {R"({"type": "pinchZoom"})", R"({"type": "pinchZoomSion"})", R"({"type": "pinchzoomcreator"})"}) {
        GestureWorld w(component);
        w.rt.input().keyPress(engine::Key::R);
        w.rt.frame();
        w.rt.frame();
        w.rt.input().keyRelease(engine::Key::R);
        w.rt.frame();
        w.rt.frame();
        // Two ticks held: one fixed step or one frame each with a fixed frame time of one step.
        expectAngles(w.model().localEulerAngles(), {0, -20, 0}, component);
    }
}

TEST(Gestures, PinchZoomSionPokesTheCharacterEveryStepOfAHold) {
    GestureWorld w(R"({"type": "pinchZoomSion"})");
    engine::LogCapture log;
    w.rt.input().touchBegin(0, {500, 500});
    w.rt.frame();
    w.rt.frame();
    EXPECT_TRUE(log.contains("'cc' is not set")); // a content error, logged once; the frame goes on
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(Gestures, DemoOneRegistersOneRecognizerAndTurnsNothingWhileDisabled) {
    GestureWorld w(R"({"type": "DemoOne", "cube": "Item"})");
    w.twist(30, 5);
    w.twist(30, 5);
    EXPECT_EQ(engine::TouchGestures::count(), 1);
    // The first twist loses its first 6-degree step (the recognizer is made on that move): 24 + 30
    // degrees at mov 0.01.
    const float turned = w.item().localEulerAngles().z;
    EXPECT_NEAR(std::remainder(turned + 0.54f, 360.0f), 0, 2e-2f);
    auto* demo = w.rt.find("Model")->getComponent<DemoOne>();
    demo->setEnabled(false);
    w.twist(30, 5);
    EXPECT_NEAR(w.item().localEulerAngles().z, turned, 1e-3f);
    // Switched on while the fingers are down and turning (as the composer does once a held design
    // moves): the rest of that twist turns, 4 steps of 6 degrees.
    w.twist(30, 5, [&](int step) {
        if (step == 2) demo->setEnabled(true);
    });
    EXPECT_NEAR(std::remainder(w.item().localEulerAngles().z - turned + 0.24f, 360.0f), 0, 2e-2f);
}

TEST(Gestures, RaycastMovesTheCharacterToTheTouchedGroundOnlyOnceStarted) {
    engine::Runtime rt;
    engine::registerPhysicsTypes(rt.types());
    registerGestureTypes(rt.types());
    engine::installPhysics(rt);
    rt.clock().useFixedFrameTime(0.02f);
    rt.app().screenWidth = 1080;
    rt.app().screenHeight = 1920;
    // A camera 10 units above the origin looking straight down.
    const glm::mat4 view = glm::lookAt(glm::vec3(0, 10, 0), glm::vec3(0), glm::vec3(0, 0, -1));
    const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 1080.0f / 1920.0f, 0.1f, 100.0f);
    rt.setService(std::make_shared<engine::MainCamera>(engine::MainCamera{[=] {
        return std::optional<engine::CameraMatrices>({view, projection});
    }}));
    rt.activateScene(engine::SceneFile::fromJson(rt, engine::Json::parse(R"({"objects": [
      {"name": "planeRaycast", "components": [{"type": "raycast", "thingkerbell": "Fairy",
        "thinkerbelll": ["Fairy/Idle", "Fairy/Flying"]}]},
      {"name": "Ground", "tag": "Plane", "components": [{"type": "BoxCollider", "size": [20, 0.2, 20]}]},
      {"name": "Fairy", "position": [0, 3, 0], "children": [{"name": "Idle"}, {"name": "Flying", "active": false}]}]})"),
                                                 "raycast"));
    rt.frame();
    auto& fairy = rt.find("Fairy")->transform();

    rt.input().pointerPress({540, 960});
    rt.frame();
    expectVec(fairy.position(), {0, 3, 0}, "before startInt");

    rt.find("planeRaycast")->getComponent<raycast>()->startInt = true;
    rt.frame();
    expectVec(fairy.position(), {0, 0.1f, 0}, "centre of the screen", 1e-2f);
    EXPECT_FALSE(rt.find("Fairy/Idle", true)->activeSelf());
    EXPECT_TRUE(rt.find("Fairy/Flying", true)->activeSelf());

    rt.input().pointerRelease();
    rt.frame();
    rt.input().pointerPress({540, 1500}); // above the centre: towards -z on the ground
    rt.frame();
    EXPECT_LT(fairy.position().z, -1.0f);
    EXPECT_NEAR(fairy.position().x, 0, 1e-2f);
}
