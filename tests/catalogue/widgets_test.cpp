// The catalogue's small interface widgets in a running frame: grid sizing, the scroll handle's
// animator pulse, the exit prompt, panel music and the composer's category tabs.

#include "app/host/host.h"
#include "catalogue/btn_category_layout.h"
#include "catalogue/exit_prompt.h"
#include "catalogue/layout_control.h"
#include "catalogue/play_bgm.h"
#include "catalogue/scroolable.h"
#include "engine/animation/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "platform/engine.h"

#include <gtest/gtest.h>

namespace {

// Loads small hand-written scenes into a real runtime, feeds them touches, keys and frames, and
// checks what the widget components did to the engine objects beside them. Each test builds its
// own world, loads JSON, keeps references to the components it watches, then alternates input with
// frames, since a press or a resize is picked up when a frame runs. Frames last a fixed 0.02 s, so
// a frame count doubles as a clock: 50 frames are one second. Lookups also find inactive objects
// but check nothing, so a mistyped path crashes the test instead of failing an expectation.
struct WidgetWorld {
    vestro::Host host{{.screen = glm::ivec2{1080, 1920}, .frameTime = 0.02f}};
    engine::Runtime& rt = host.runtime();
    void load(const char* json) {
        rt.activateScene(engine::SceneFile::fromJson(rt, engine::Json::parse(json), "widgets"));
    }
    template <class T> T& get(const char* path) { return *rt.find(path, true)->getComponent<T>(); }
};

} // namespace

// Both cell sides and both spacings are fractions of one width. "Own" measures itself, while
// "Other" measures the object named by parentObj.
TEST(LayoutWidgets, CellsAndSpacingAreFractionsOfTheMeasuredWidth) {
    WidgetWorld w;
    w.load(
        R"({"objects": [{"name": "Canvas", "rect": {"size": [1000, 1000]}, "components": [{"type": "Canvas"}],
      "children": [
        {"name": "Own", "rect": {"size": [1000, 400]}, "components": [{"type": "GridLayoutGroup"},
          {"type": "layoutControl", "cellsizeX": 0.3, "cellsizeY": 0.3, "spasingX": 0.01, "spasingY": 0.02, "setup": true}]},
        {"name": "Measure", "rect": {"size": [800, 10]}},
        {"name": "Other", "rect": {"size": [100, 100]}, "components": [{"type": "GridLayoutGroup"},
          {"type": "layoutcontrol2", "cellsizeX": 0.5, "cellsizeY": 0.25, "parentObj": "Canvas/Measure"}]}]}]})");
    w.rt.frame();
    auto& own = w.get<engine::GridLayoutGroup>("Canvas/Own");
    EXPECT_FLOAT_EQ(own.cellSize.x, 300);
    // The height also comes from the width: 0.3 × 1000 = 300, where 0.3 of the 400 height would
    // give 120.
    EXPECT_FLOAT_EQ(own.cellSize.y, 300);
    EXPECT_FLOAT_EQ(own.spacing.x, 10);
    EXPECT_FLOAT_EQ(own.spacing.y, 20);
    auto& other = w.get<engine::GridLayoutGroup>("Canvas/Other");
    // 0.5 × 800 from "Measure"; the object's own width of 100 would give 50.
    EXPECT_FLOAT_EQ(other.cellSize.x, 400);
    EXPECT_FLOAT_EQ(other.cellSize.y, 200);

    // With setup on the cells follow a width change on the next frame; without, they stay.
    w.rt.find("Canvas/Own")->rectTransform()->setSize({500, 400});
    // Half the old width, so a cell that followed it would shrink from 400 to 200. "Other" has no
    // setup flag and must keep 400.
    w.rt.find("Canvas/Measure")->rectTransform()->setSize({400, 10});
    w.rt.frame();
    EXPECT_FLOAT_EQ(own.cellSize.x, 150);
    EXPECT_FLOAT_EQ(other.cellSize.x, 400);
}

// The two bools are the whole contract with the handle's controller: "on" holds while the finger
// moves, and "hide" is raised at release and drops by itself shortly after.
TEST(LayoutWidgets, ScrollHandleShowsWhileMovingAndPulsesHideAfterRelease) {
    WidgetWorld w;
    w.load(
        R"({"objects": [{"name": "Canvas", "rect": {"size": [1080, 1920]}, "components": [{"type": "Canvas"}],
      "children": [
        {"name": "Handle", "rect": {"size": [20, 200]}, "components": [{"type": "Image"}, {"type": "Animator",
          "controller": {"name": "handle", "parameters": [{"name": "on", "type": "bool"}, {"name": "hide", "type": "bool"}],
                         "layers": [{"name": "Base", "default": "idle", "states": [{"name": "idle"}]}]}}]},
        {"name": "List", "rect": {"size": [100, 100]}, "components": [{"type": "scroolable", "handle": "Canvas/Handle"}]}]}]})");
    auto& animator = w.get<engine::Animator>("Canvas/Handle");
    auto& input = w.rt.input();
    input.touchBegin(0, {500, 900});
    w.rt.frame();
    // A finger that is down but has not moved yet must not show the handle.
    EXPECT_FALSE(animator.getBool("on"));
    input.touchMove(0, {500, 700});
    w.rt.frame();
    EXPECT_TRUE(animator.getBool("on"));
    EXPECT_FALSE(animator.getBool("hide"));
    input.touchEnd(0);
    w.rt.frame();
    EXPECT_FALSE(animator.getBool("on"));
    EXPECT_TRUE(animator.getBool("hide"));
    EXPECT_EQ(w.get<scroolable>("Canvas/List").val, 0);
    w.rt.frames(5); // 0.1 s: the pulse is still on
    EXPECT_TRUE(animator.getBool("hide"));
    // Eleven frames after "hide" was first seen, 0.22 s, it must be off again, so the pulse has to
    // end between 0.1 and 0.22 s.
    w.rt.frames(6);
    EXPECT_FALSE(animator.getBool("hide"));
}

TEST(ExitPrompt, BackShowsTheMenuATapHidesItAndBackAfterASecondQuits) {
    WidgetWorld w;
    w.load(R"({"objects": [{"name": "Exit", "components": [{"type": "backExit"}]},
                           {"name": "Exit Logged", "active": false, "components": [{"type": "exitMenu"}]}]})");
    auto& prompt = w.get<backExit>("Exit");
    auto& input = w.rt.input();
    // One press costs two frames, 0.04 s on the exit counter. The release gets its own frame so
    // that the next call counts as a new press.
    auto back = [&] {
        input.keyPress(engine::Key::Escape);
        w.rt.frame();
        input.keyRelease(engine::Key::Escape);
        w.rt.frame();
    };
    // Captures from before the first press, because the end of the test checks both lines that
    // must appear and one that must not.
    engine::LogCapture log;

    back();
    EXPECT_TRUE(prompt.openExitMenu);
    back(); // too soon: nothing
    EXPECT_TRUE(prompt.openExitMenu);
    EXPECT_FALSE(w.rt.app().quitRequested);

    // A tap anywhere dismisses it; the next back press starts over.
    input.pointerPress({10, 10});
    w.rt.frame();
    input.pointerRelease();
    w.rt.frame();
    EXPECT_FALSE(prompt.openExitMenu);
    back();
    EXPECT_TRUE(prompt.openExitMenu);
    // The counter began again with this press: only the two frames of back() can have run on it,
    // far below 0.1.
    EXPECT_LT(prompt.countExit, 0.1f);

    // 60 frames are 1.2 s, enough to pass 1. A step adds 0.02, so a counter that stops there ends
    // below 1.03, while a running one would be near 1.2.
    w.rt.frames(60);
    EXPECT_GE(prompt.countExit, 1.0f);
    EXPECT_LT(prompt.countExit, 1.03f) << "the counter stops once it reaches 1";
    EXPECT_FALSE(w.rt.app().quitRequested);
    back();
    EXPECT_TRUE(w.rt.app().quitRequested);
    EXPECT_TRUE(log.hasLine("quit"));
    // 0.02 is the counter after one frame. backExit must not log it, which is checked before
    // exitMenu, which does, is activated.
    EXPECT_FALSE(log.hasLine("0.02"));

    // exitMenu behaves alike and logs its counter as it grows.
    w.rt.app().quitRequested = false;
    // Switched off so that the next Escape reaches exitMenu alone.
    prompt.setEnabled(false);
    w.rt.find("Exit Logged", true)->setActive(true);
    back();
    EXPECT_TRUE(w.get<exitMenu>("Exit Logged").openExitMenu);
    EXPECT_TRUE(log.hasLine("0.02"));
}

// Two panels share one source. The clip on the source tells whose music is on, so a panel that
// closes late must not silence the one that replaced it.
TEST(PanelMusic, APanelStopsTheSharedSourceOnlyWhileItsOwnClipIsOn) {
    WidgetWorld w;
    w.load(
        R"({"objects": [{"name": "MenuAR", "components": [{"type": "AudioSource", "playOnAwake": false, "loop": true}]},
                           {"name": "Panel A", "active": false, "components": [{"type": "playBGM"}]},
                           {"name": "Panel B", "active": false, "components": [{"type": "playBGM"}]}]})");
    // Each call makes a separate clip, and the expectations compare pointers, so A's and B's music
    // cannot be confused.
    auto clip = [](const char* name) {
        return std::make_shared<engine::AudioClip>(name, 1, 8000, std::vector<float>(8000, 0.1f));
    };
    auto& source = w.get<engine::AudioSource>("MenuAR");
    // Clips are assigned while the panels are still inactive, because activation is what puts them
    // on the source.
    w.get<playBGM>("Panel A").ac = clip("a");
    w.get<playBGM>("Panel B").ac = clip("b");
    auto* a = w.rt.find("Panel A", true);
    auto* b = w.rt.find("Panel B", true);

    a->setActive(true);
    // No frame runs in this test: activating or deactivating a panel acts on the source at once.
    EXPECT_EQ(source.clip(), w.get<playBGM>("Panel A").ac);
    EXPECT_TRUE(source.isPlaying());
    b->setActive(true); // B takes the source over
    // A closes while B's clip is on, so the source must keep playing.
    a->setActive(false);
    EXPECT_EQ(source.clip(), w.get<playBGM>("Panel B").ac);
    EXPECT_TRUE(source.isPlaying());
    b->setActive(false);
    EXPECT_FALSE(source.isPlaying());
}

TEST(CategoryTabs, ChoosingATabSelectsItShowsItsPicturesAndResetsTheLists) {
    WidgetWorld w;
    const char* tab = R"({"name": "%s", "tag": "ButtonHead", "rect": {"size": [10, 10]},
        "components": [{"type": "BtnCategoryLayout", "list": [%s], "sb": "Canvas/Pictures"}],
        "children": [{"name": "Marker", "rect": {"size": [10, 10]}, "components": [{"type": "Image"}]},
                     {"name": "Caption", "rect": {"size": [10, 10]}, "components": [{"type": "Text"}]},
                     {"name": "Back", "rect": {"size": [10, 10]}, "components": [{"type": "Image"}]}]})";
    // Fills the two placeholders in order: once the name is in, the next search finds the list. A
    // name containing the placeholder itself would break this.
    auto tabJson = [&](const char* name, const char* list) {
        std::string s(tab);
        s.replace(s.find("%s"), 2, name);
        s.replace(s.find("%s"), 2, list);
        return s;
    };
    std::string scene = R"({"objects": [{"name": "MainData", "components": [{"type": "maindata"}]},
      {"name": "Canvas", "rect": {"size": [1000, 1000]}, "components": [{"type": "Canvas"}], "children": [
        {"name": "Bar", "rect": {"size": [100, 10]}, "components": [{"type": "Scrollbar"}]},
        {"name": "Pictures", "rect": {"size": [100, 100]}, "components": [{"type": "ScrollRect", "horizontalScrollbar": "Canvas/Bar"}]},
        {"name": "RectListMarker", "rect": {"size": [100, 100]}, "components": [{"type": "ScrollRect", "horizontalScrollbar": "Canvas/Bar2"}]},
        {"name": "Bar2", "rect": {"size": [100, 10]}, "components": [{"type": "Scrollbar"}]},
        {"name": "ListMarker", "rect": {"size": [100, 100]}, "children": [
          {"name": "Shirt", "tag": "drag", "rect": {"size": [10, 10]}},
          {"name": "Cap", "tag": "drag", "rect": {"size": [10, 10]}}]},
        )" + tabJson("Shirts", R"("Canvas/ListMarker/Shirt")") +
                        "," + tabJson("Empty", "") + "]}]}";
    w.load(scene.c_str());
    w.rt.frame();
    // Both bars start away from 0, so that a reset can be told from a bar that was not touched.
    w.get<engine::Scrollbar>("Canvas/Bar").setValue(0.7f);
    w.get<engine::Scrollbar>("Canvas/Bar2").setValue(0.7f);
    auto& md = w.get<maindata>("MainData");
    md.pilihcategory = "before";

    // A tab with an empty list refuses the choice: category and scroll position stay as they were.
    w.get<BtnCategoryLayout>("Canvas/Empty").pilihCategory("nothing");
    EXPECT_EQ(md.pilihcategory, "before");
    EXPECT_FLOAT_EQ(w.get<engine::Scrollbar>("Canvas/Bar").value(), 0.7f);

    w.get<BtnCategoryLayout>("Canvas/Shirts").pilihCategory("shirts");
    EXPECT_EQ(md.pilihcategory, "shirts");
    EXPECT_TRUE(w.rt.find("Canvas/ListMarker/Shirt", true)->activeSelf());
    // "Cap" is not in the chosen tab's list, so it is hidden, though it started shown.
    EXPECT_FALSE(w.rt.find("Canvas/ListMarker/Cap", true)->activeSelf());
    EXPECT_FLOAT_EQ(w.get<engine::Scrollbar>("Canvas/Bar").value(), 0);
    // Bar2 belongs to RectListMarker, which the tab's JSON does not name, yet it is reset as well.
    EXPECT_FLOAT_EQ(w.get<engine::Scrollbar>("Canvas/Bar2").value(), 0);
    auto& chosen = w.get<engine::Text>("Canvas/Shirts/Caption");
    EXPECT_EQ(chosen.fontStyle, engine::TextFontStyle::Bold);
    EXPECT_FLOAT_EQ(chosen.color.g, 135.0f / 255);
    EXPECT_TRUE(w.get<engine::Image>("Canvas/Shirts/Marker").enabled());
    // The same call also restyles the tab that was not chosen: normal weight, another green value,
    // marker off.
    auto& other = w.get<engine::Text>("Canvas/Empty/Caption");
    EXPECT_EQ(other.fontStyle, engine::TextFontStyle::Normal);
    EXPECT_FLOAT_EQ(other.color.g, 216.0f / 255);
    EXPECT_FALSE(w.get<engine::Image>("Canvas/Empty/Marker").enabled());
}
