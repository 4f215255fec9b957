// The swipe pagers driven by raw touches on a 1080 × 1920 screen.

#include "app/host/host.h"
#include "engine/ui/scrollbar.h"
#include "interaction/swipe_control.h"
#include "interaction/swipe_instruksi.h"
#include "platform/engine.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Runs the two swipe pagers in a host with a fixed frame time of 0.02 s and turns pages through
// raw touches. The constructor activates a JSON scene and runs one frame, so the components are
// live before a test sets fields or swipes. Tests then let further frames play out the travel and
// compare page number, target and the moved bar or panel. The host must stay declared before rt,
// which is bound to its runtime.
struct SwipeWorld {
    vestro::Host host{{.screen = glm::ivec2{1080, 1920}, .frameTime = 0.02f}};
    engine::Runtime& rt = host.runtime();
    explicit SwipeWorld(const char* json) {
        rt.activateScene(engine::SceneFile::fromJson(rt, engine::Json::parse(json), "swipe"));
        rt.frame();
    }
    /// A one-finger swipe inside the touch area (x 216 … 864): down, one move by dx, up.
    void swipe(float dx) {
        // From 850 a dx of -400 ends at 450, from 230 a dx of 400 ends at 630, both still inside
        // the area. Each touch phase gets its own frame, so the pager sees them separately.
        const float fromX = dx < 0 ? 850 : 230;
        rt.input().touchBegin(0, {fromX, 960});
        rt.frame();
        rt.input().touchMove(0, {fromX + dx, 960});
        rt.frame();
        rt.input().touchEnd(0);
        rt.frame();
    }
};

// Current starts at sibling index 0, before the other two dots, so its index can be compared
// directly with the page number.
const char* kDetailScene = R"({"objects": [
  {"name": "MainData", "components": [{"type": "maindata", "version": "", "SC": "Canvas/Strip Bar"}]},
  {"name": "Canvas", "rect": {"size": [1080, 1920]}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Strip Bar", "rect": {"size": [500, 20]}, "components": [{"type": "Scrollbar"}]},
    {"name": "Dots", "rect": {"size": [100, 20]}, "children": [
      {"name": "Current", "rect": {"size": [10, 10]}}, {"name": "Dot 1", "rect": {"size": [10, 10]}},
      {"name": "Dot 2", "rect": {"size": [10, 10]}}]},
    {"name": "Swipe", "rect": {"size": [10, 10]}, "components": [{"type": "swipeControl", "posImage": "Canvas/Dots/Current"}]}]}]})";

} // namespace

TEST(SwipeControl, APageTurnsOnlyPastEighteenHundredthsOfTheScreenHeight) {
    struct Case {
        float dx;
        int page;
        float posSC;
    };
    // 0.18 × 1920 = 345.6 pixels; a left swipe (negative dx) goes forward.
    for (const Case& c :
         {Case{-345, 0, 0.0001f}, Case{-346, 1, 0.5001f}, Case{346, 0, 0}, Case{-20, 0, 0.0001f}}) {
        SwipeWorld w(kDetailScene);
        auto& md = *w.rt.find("MainData")->getComponent<maindata>();
        // Three pictures leave two steps between them, so one step is 1 / 2 = 0.5 of the bar.
        md.detailProductLength = 3;
        md.swipeValue = 0.5f;
        engine::LogCapture log;
        w.swipe(c.dx);
        EXPECT_EQ(md.posSwipe, c.page) << c.dx;
        // The target starts at 0.0001, so one page forward gives 0.5001. The right swipe has no
        // page before 0 and ends at exactly 0, while swipes that fall short keep 0.0001.
        EXPECT_FLOAT_EQ(md.posSC, c.posSC) << c.dx;
        EXPECT_EQ(w.rt.find("Canvas/Dots/Current")->siblingIndex(), c.page) << c.dx;
        EXPECT_EQ(log.hasLine("Right Swipe"), c.dx == 346) << c.dx;
    }
}

TEST(SwipeControl, TheBarFollowsTheFingerAndSettlesOnThePageWithinTheEnds) {
    SwipeWorld w(kDetailScene);
    auto& md = *w.rt.find("MainData")->getComponent<maindata>();
    auto& bar = *md.SC;
    EXPECT_FLOAT_EQ(bar.value(), 0.0001f);
    md.detailProductLength = 3;
    md.swipeValue = 0.5f;

    w.rt.input().touchBegin(0, {850, 960});
    w.rt.frame();
    w.rt.input().touchMove(0, {466, 960});
    w.rt.frame();
    // The finger is still down after moving 850 - 466 = 384 pixels, 0.2 of the screen height, so
    // the bar has shifted by 0.2 × 0.5 = 0.1.
    EXPECT_NEAR(bar.value(), 0.0001f + 384.0f / 1920 * 0.5f, 1e-5f);
    w.rt.input().touchEnd(0);
    w.rt.frames(200);
    EXPECT_NEAR(bar.value(), 0.5001f, 1e-3f);

    // This swipe reaches page 2, where 0.5001 + 0.5 = 1.0001 is held to the bar's end at 1. The
    // next one must change nothing.
    w.swipe(-400);
    w.swipe(-400); // past the last picture
    EXPECT_EQ(md.posSwipe, 2);
    EXPECT_FLOAT_EQ(md.posSC, 1);
    for (int i = 0; i < 3; ++i)
        w.swipe(400);
    EXPECT_EQ(md.posSwipe, 0);
    EXPECT_FLOAT_EQ(md.posSC, 0);

    // One picture: the step is infinite and the page never moves.
    md.detailProductLength = 1;
    // The step 1 / (pictures - 1) divides by zero here, yet the target must still come out as the
    // finite bar end.
    md.swipeValue = std::numeric_limits<float>::infinity();
    w.swipe(-400);
    EXPECT_EQ(md.posSwipe, 0);
    EXPECT_FLOAT_EQ(md.posSC, 1);
}

namespace {
// The panel is three pages of 1080 wide, so page n puts it at x = -1080 × n. Finish starts
// inactive because it replaces Skip only on the last page.
const char* kInstructionScene = R"({"objects": [
  {"name": "Canvas", "rect": {"size": [1080, 1920]}, "components": [{"type": "Canvas"}], "children": [
    {"name": "Overlay", "rect": {"size": [1080, 1920]}, "children": [
      {"name": "Pages", "rect": {"size": [1080, 1920]}, "children": [
        {"name": "Panel", "rect": {"size": [3240, 1000]}},
        {"name": "Bar", "rect": {"size": [500, 20]}, "components": [{"type": "Scrollbar"}]},
        {"name": "Dots", "rect": {"size": [100, 20]}, "children": [
          {"name": "Current", "rect": {"size": [10, 10]}}, {"name": "Dot 1", "rect": {"size": [10, 10]}},
          {"name": "Dot 2", "rect": {"size": [10, 10]}}]},
        {"name": "Buttons", "rect": {"size": [100, 20]}, "children": [
          {"name": "Skip", "rect": {"size": [10, 10]}}, {"name": "Finish", "active": false, "rect": {"size": [10, 10]}}]},
        {"name": "Swiper", "rect": {"size": [10, 10]}, "components": [{"type": "swipeInstruksi",
          "panel": "Canvas/Overlay/Pages/Panel", "posImage": "Canvas/Overlay/Pages/Dots/Current",
          "swipeValue": 1080, "objectCount": 3, "SC": "Canvas/Overlay/Pages/Bar",
          "BtnSkip": "Canvas/Overlay/Pages/Buttons"}]}]}]}]}]})";
} // namespace

TEST(SwipeInstruksi, PagesTravelToTheirPlaceAndTheLastShowsFinish) {
    SwipeWorld w(kInstructionScene);
    auto& pager = *w.rt.find("Canvas/Overlay/Pages/Swiper")->getComponent<swipeInstruksi>();
    auto* panel = w.rt.find("Canvas/Overlay/Pages/Panel")->rectTransform();
    auto* skip = w.rt.find("Canvas/Overlay/Pages/Buttons/Skip", true);
    auto* finish = w.rt.find("Canvas/Overlay/Pages/Buttons/Finish", true);

    // On the first page a right swipe turns nothing but starts the (empty) travel.
    w.swipe(50);
    EXPECT_EQ(pager.posSwipe, 0);
    EXPECT_FLOAT_EQ(panel->anchoredPosition().x, 0);

    w.swipe(-1); // past the 0.18-pixel threshold
    EXPECT_EQ(pager.posSwipe, 1);
    // The target is set once the finger lifts, while swip stays true until the panel has arrived
    // there.
    EXPECT_FLOAT_EQ(pager.keepMov, -1080);
    EXPECT_TRUE(pager.swip);
    w.rt.frames(200);
    EXPECT_FLOAT_EQ(panel->anchoredPosition().x, -1080);
    EXPECT_FALSE(pager.swip);
    EXPECT_TRUE(skip->activeSelf());

    w.swipe(-30);
    // With objectCount 3 the swipe before already reached the last page, 2, so this one checks the
    // upper limit.
    w.swipe(-30);
    EXPECT_EQ(pager.posSwipe, 2);
    EXPECT_EQ(w.rt.find("Canvas/Overlay/Pages/Dots/Current")->siblingIndex(), 2);
    EXPECT_FALSE(skip->activeSelf());
    EXPECT_TRUE(finish->activeSelf());

    // Shown again, the overlay starts over on page 0.
    auto* overlay = w.rt.find("Canvas/Overlay", true);
    // The overlay is an ancestor of the swiper, so toggling it disables and re-enables the pager,
    // which resets without a frame being run.
    overlay->setActive(false);
    overlay->setActive(true);
    EXPECT_EQ(pager.posSwipe, 0);
    EXPECT_FLOAT_EQ(panel->anchoredPosition().x, 0);
    EXPECT_EQ(w.rt.find("Canvas/Overlay/Pages/Dots/Current")->siblingIndex(), 0);
    EXPECT_TRUE(skip->activeSelf());
    EXPECT_FALSE(finish->activeSelf());

    w.swipe(-30);
    pager.SkipInstruksi();
    EXPECT_FALSE(overlay->activeSelf());
    EXPECT_EQ(pager.posSwipe, 0);
}

TEST(SwipePagers, APlainTapTurnsNoPageWhateverTheTouchBeforeIt) {
    // A tap (down and up with no move) inside the area, and one outside it, after a swipe that
    // turned a page: neither is a swipe.
    SwipeWorld detail(kDetailScene);
    auto& md = *detail.rt.find("MainData")->getComponent<maindata>();
    md.detailProductLength = 3;
    md.swipeValue = 0.5f;
    detail.swipe(-400);
    // Page 1 has a neighbour on both sides, so a false turn in either direction would show.
    ASSERT_EQ(md.posSwipe, 1);
    // The earlier swipe ended at x = 450. Measured against that stale end, a tap at 800 would look
    // like 450 - 800 = -350, enough to pass 345.6 and turn a page.
    for (glm::vec2 at : {glm::vec2{800, 960}, glm::vec2{540, 200}, glm::vec2{300, 960}}) {
        detail.rt.input().touchBegin(0, at);
        detail.rt.frame();
        detail.rt.input().touchEnd(0);
        detail.rt.frame();
        EXPECT_EQ(md.posSwipe, 1) << at.x << "," << at.y;
    }

    // The instructions: the very first touch ever is a tap.
    SwipeWorld instructions(kInstructionScene);
    auto& pager = *instructions.rt.find("Canvas/Overlay/Pages/Swiper")->getComponent<swipeInstruksi>();
    // An end position still at 0 would make this tap look like a move of 0 - 700 = -700, far past
    // the threshold.
    instructions.rt.input().touchBegin(0, {700, 960});
    instructions.rt.frame();
    instructions.rt.input().touchEnd(0);
    instructions.rt.frame();
    EXPECT_EQ(pager.posSwipe, 0);
    EXPECT_FLOAT_EQ(pager.keepMov, 0);
}

TEST(SwipePagers, ALongFrameSettlesOnThePageWithoutOvershooting) {
    SwipeWorld detail(kDetailScene);
    auto& md = *detail.rt.find("MainData")->getComponent<maindata>();
    md.detailProductLength = 3;
    md.swipeValue = 0.5f;
    detail.swipe(-400);
    // Set only after the swipe, so the touch runs at 0.02 s per frame and just the settling meets
    // the long step.
    detail.rt.clock().useFixedFrameTime(0.5f); // 5 dt = 2.5: unclamped, the bar would fly past 0.5
    detail.rt.frame();
    EXPECT_FLOAT_EQ(md.SC->value(), md.posSC);

    SwipeWorld instructions(kInstructionScene);
    auto* panel = instructions.rt.find("Canvas/Overlay/Pages/Panel")->rectTransform();
    instructions.swipe(-30);
    instructions.rt.clock().useFixedFrameTime(0.5f);
    instructions.rt.frame();
    EXPECT_FLOAT_EQ(panel->anchoredPosition().x, -1080);
}
