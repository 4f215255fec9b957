// One composer frame with 30 designs on the shirt while two fingers hold one of them: the first drags
// it (the UI's pointer events, the drag handler), the second pinches and twists (the pinch and twist
// components, the rotation recognizer). Frames run without drawing; what is measured is the frame.

#include "composer/composer_types.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_file.h"
#include "engine/ui/ui_system.h"
#include "hub/hub_types.h"
#include "interaction/gesture_types.h"
#include "platform/touch_gestures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

namespace {

// Builds the scene as JSON, with the designs as the last children generated under the shirt.
// Objects refer to one another by path string, so renaming one means changing each path that leads
// through it; the benchmark also finds the shirt by path and compares the parent names
// "SLotMarker" and "TempParent".
engine::Json composerScene(int items) {
    const std::string shirt = "Canvas/Composer/SLotMarker";
    engine::Json placed = engine::Json::array();
    for (int i = 0; i < items; ++i) {
        const std::string path = shirt + "/Item " + std::to_string(i);
        // Each design hangs from the shirt's top left corner, 12 units further right and down than
        // the one before: item 0 at (40, -40), item 29 at (388, -388). At 190 units and scale 2
        // they span 380, so they overlap heavily.
        placed.push_back(
            {{"name", "Item " + std::to_string(i)},
             {"tag", "drag"},
             {"rect",
              {{"anchorMin", {0, 1}},
               {"anchorMax", {0, 1}},
               {"size", {190, 190}},
               {"anchoredPosition", {40 + 12 * i, -40 - 12 * i}}}},
             {"scale", {2, 2, 2}},
             {"components",
              {{{"type", "Image"}},
               {{"type", "CanvasGroup"}},
               {{"type", "pilihObject"}, {"pilih", true}, {"categori", "Marker"}},
               {{"type", "dragHendeler"},
                {"PO", path},
                {"tempParent", "Canvas/Composer/TempParent"},
                {"delPopUp", "Canvas/Composer/Remove Zone"}}}},
             {"children", {{{"name", "Frame"}, {"active", false}, {"rect", engine::Json::object()}}}}});
    }
    return {{"objects",
             {{{"name", "MainData"},
               {"components", {{{"type", "maindata"}, {"version", ""}, {"pilihcategory", "Marker"}}}}},
              {{"name", "Canvas"},
               {"rect", {{"size", {1080, 1920}}}},
               {"components", {{{"type", "Canvas"}}}},
               {"children",
                {{{"name", "Composer"},
                  {"rect", {{"size", {1080, 1920}}}},
                  {"components", {{{"type", "Image"}}, {{"type", "pinchzoomcreator"}}}},
                  {"children",
                   {{{"name", "SLotMarker"},
                     {"rect", {{"size", {840, 1000}}}},
                     {"components",
                      {{{"type", "Image"}, {"color", {1, 1, 1, 0}}},
                       {{"type", "slot"}, {"emptySlot", true}, {"targetParent", shirt}}}},
                     {"children", placed}},
                    {{"name", "TempParent"},
                     {"rect", {{"size", {0, 0}}}},
                     {"components",
                      {{{"type", "DemoOne"}, {"enabled", false}, {"cube", "Canvas/Composer/TempParent"}}}}},
                    {{"name", "Remove Zone"}, {"active", false}, {"rect", {{"size", {1080, 300}}}}}}}}}}}}}};
}

void BM_ComposerFrameWhileTwoFingersHoldADesign(benchmark::State& state) {
    engine::Log::setStdout(false);
    engine::Runtime rt;
    // The scene's JSON names its components by type string, so the types are registered before the
    // scene is read.
    engine::registerUiTypes(rt.types());
    registerHubTypes(rt.types());
    registerGestureTypes(rt.types());
    registerComposerTypes(rt.types());
    engine::installUi(rt);
    engine::installTouchGestures(rt);
    rt.clock().useFixedFrameTime(1.0f / 60.0f);
    // Same size as the scene's Canvas, as the design's position is used directly as a touch point
    // below.
    rt.app().screenWidth = 1080;
    rt.app().screenHeight = 1920;
    rt.app().platform = engine::Platform::Android;
    rt.activateScene(
        engine::SceneFile::fromJson(rt, composerScene(static_cast<int>(state.range(0))), "bench"));
    // `state.range(0)` must be at least 1, because the design picked up is the child at that index
    // minus one.
    rt.frame();

    // The top design (the last one) sits at (40 + 12·29 + 190, …) from the shirt's corner; pick it up.
    engine::SceneObject* top =
        rt.find("Canvas/Composer/SLotMarker")->child(static_cast<int>(state.range(0)) - 1);
    glm::vec2 at = glm::vec2(top->transform().position());
    rt.input().touchBegin(0, at);
    rt.frame();
    // The first finger drags alone over three frames, leaving `at` 30 pixels right of the pick-up
    // point, before the second finger lands.
    for (int i = 0; i < 3; ++i) {
        at += glm::vec2(10, 0);
        rt.input().touchMove(0, at);
        rt.frame();
    }
    rt.input().touchBegin(1, at + glm::vec2(250, 0));
    rt.frame();
    int frame = 0;
    for (auto _ : state) {
        // One turn takes 120 frames, two seconds of the fixed clock; at frame 30 the first finger
        // is at `at` + (40, 0).
        const float t = static_cast<float>(frame++ % 120) / 120.0f * 6.2831853f;
        const glm::vec2 held = at + glm::vec2(40 * std::sin(t), 20 * std::cos(t));
        rt.input().touchMove(0, held);
        // The second finger's offset swings from (250, 0) towards (0, 120) within a turn, changing
        // both distance and angle; at frame 30 it is about (259, 46). It jumps back to (250, 0)
        // when the turn restarts.
        rt.input().touchMove(1, held + glm::vec2(250 + 30 * std::sin(t), 0) * glm::vec2(std::cos(t / 4), 1) +
                                    glm::vec2(0, 120 * std::sin(t / 4)));
        rt.frame();
    }
    // 1 when the design was in the drag holder during the frames measured, and is on the shirt after.
    const bool held = top->parent() && top->parent()->name() == "TempParent";
    // The parent was read before this point because letting go moves the design. Both fingers lift
    // before the same frame, and that frame has to run before the parent is checked again.
    rt.input().touchEnd(1);
    rt.input().touchEnd(0);
    rt.frame();
    state.counters["held"] = held && top->parent() && top->parent()->name() == "SLotMarker" ? 1 : 0;
}
BENCHMARK(BM_ComposerFrameWhileTwoFingersHoldADesign)->Arg(30)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
