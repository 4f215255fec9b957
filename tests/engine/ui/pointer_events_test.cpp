/*
 * Drives touches and mouse presses through the runtime frame by frame and checks which objects get
 * which UI events, how scroll views move, and when buttons click or change tint. Tests build a
 * tree, run a frame to lay it out, then hand over input and run another frame to deliver it. Logs
 * on several objects write into one journal, which is compared with the whole expected sequence;
 * the scroll and button tests read positions, click counts or drawn colours instead.
 */
#include "ui_fixture.h"

#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/scroll_pass_through.h"
#include "engine/ui/scroll_rect.h"

using namespace engine;
using ui_test::EventLog;
using ui_test::UiFixture;

namespace {

class UiPointerTest : public UiFixture {
  protected:
    EventLog& logOn(SceneObject& o) { return o.addComponent<EventLog>(&journal); }
    // Presses at the first point, spends one frame on each further point and lifts at the last.
    // The path needs at least one point. Spacing sets the speed: 40 pixels per 0.02 s frame is
    // 2000 pixels a second.
    void drag(int finger, std::vector<glm::vec2> path) {
        rt.input().touchBegin(finger, path.front());
        rt.frame();
        for (std::size_t i = 1; i < path.size(); ++i) {
            rt.input().touchMove(finger, path[i]);
            rt.frame();
        }
        rt.input().touchEnd(finger);
        rt.frame();
    }
    // A 200 x 200 view on the canvas scrolling a 200 x 1000 content vertically, content top at the top.
    struct VerticalList {
        SceneObject& content;
        ScrollRect& scroll;
    };
    VerticalList verticalList() {
        auto& view = box(canvas("C"), "View", {0, 0}, {200, 200});
        auto& content = box(view, "Content", {0, 0}, {200, 1000}, false);
        // Measured from the top-left corner, an anchored y of 0 shows the top of the list, and y
        // grows while scrolling down to the end at 1000 - 200 = 800. The position is set last
        // because it is relative to this pivot and these anchors.
        content.rectTransform()->setPivot({0, 1});
        content.rectTransform()->setAnchors({0, 1}, {0, 1});
        content.rectTransform()->setAnchoredPosition({0, 0});
        auto& sr = view.addComponent<ScrollRect>();
        sr.content = Ref<RectTransform>(content.rectTransform());
        sr.horizontal = false;
        return {content, sr};
    }
    // Shared by all logs of a test, so entries of different objects keep their order. Clear it
    // between steps.
    std::vector<std::string> journal;
};

TEST_F(UiPointerTest, ClickNeedsDownAndUpOnTheSameObject) {
    auto& c = canvas("C");
    auto& a = box(c, "A", {0, 0}, {100, 100});
    auto& b = box(c, "B", {200, 0}, {100, 100});
    logOn(a);
    logOn(b);
    rt.frame();

    tap({50, 50});
    EXPECT_EQ(journal, (std::vector<std::string>{"A:down", "A:up", "A:click"}));

    // Down on A, lifted over B in the next frame: neither is clicked.
    journal.clear();
    rt.input().touchBegin(0, {50, 50});
    rt.frame();
    // Move and lift fall in the same frame. The up still goes to A, the pressed object, and no
    // drag events appear although the pointer moved 200 pixels.
    rt.input().touchMove(0, {250, 50});
    rt.input().touchEnd(0);
    rt.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"A:down", "A:up"}));

    // A slide that stays below the drag threshold is still a click.
    journal.clear();
    rt.input().touchBegin(0, {50, 50});
    rt.frame();
    // About 7.8 pixels from the press.
    rt.input().touchMove(0, {56, 55});
    rt.frame();
    rt.input().touchEnd(0);
    rt.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"A:down", "A:up", "A:click"}));
}

TEST_F(UiPointerTest, EventsBubbleToTheNearestHandlerAndTheMouseWorksToo) {
    auto& c = canvas("C");
    auto& panel = box(c, "Panel", {0, 0}, {300, 300});
    auto& icon = box(panel, "Icon", {10, 10}, {50, 50}); // takes the hit, handles nothing
    logOn(panel);
    rt.frame();
    // The point is inside the icon, which spans 10 to 60 both ways. Only event delivery climbs to
    // the panel; a raycast still reports the icon.
    rt.input().pointerPress({20, 20});
    rt.frame();
    rt.input().pointerRelease();
    rt.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"Panel:down", "Panel:up", "Panel:click"}));
    EXPECT_EQ(ui.raycast({20, 20}), &icon);
}

TEST_F(UiPointerTest, DragSequenceDeliversDropToTheTargetBeneath) {
    auto& c = canvas("C");
    auto& slot = box(c, "Slot", {400, 0}, {200, 200});
    auto& item = box(c, "Item", {0, 0}, {100, 100}); // later sibling: above the slot where they overlap
    logOn(slot);
    auto& itemLog = logOn(item);
    // The item lets hits through while dragged, as a design item does, so the slot under the finger
    // receives the drop.
    struct Follow : Component, BeginDragHandler, DragHandler, EndDragHandler {
        // When true, the group stops taking hits during the drag and the object beneath becomes
        // the drop target. onEndDrag turns hits on again in either case; otherwise the item could
        // not be pressed a second time.
        bool letThrough = true;
        void onBeginDrag(PointerEventData&) override {
            getComponent<CanvasGroup>()->blocksRaycasts = !letThrough;
        }
        void onDrag(PointerEventData& e) override {
            // The pivot is the bottom-left corner, so subtracting 50 keeps the finger at the
            // middle of the 100 x 100 item.
            transform().setPosition({e.position - glm::vec2(50), 0});
        }
        void onEndDrag(PointerEventData&) override { getComponent<CanvasGroup>()->blocksRaycasts = true; }
    };
    item.addComponent<CanvasGroup>();
    item.addComponent<Follow>();
    rt.frame();

    // The first move, about 5.4 pixels, is too short to start a drag and logs nothing. The second
    // gives beginDrag and drag in one frame, the third only a drag.
    drag(0, {{50, 50}, {55, 52}, {200, 60}, {480, 80}});
    EXPECT_EQ(journal, (std::vector<std::string>{"Item:down", "Item:beginDrag", "Item:drag", "Item:drag",
                                                 "Item:up", "Slot:drop", "Item:endDrag"}));
    EXPECT_EQ(slot.getComponent<EventLog>()->dropped.get(), &item);
    EXPECT_EQ(itemLog.lastDelta, glm::vec2(280, 20));
    EXPECT_EQ(item.rectTransform()->anchoredPosition(), glm::vec2(430, 30));
    EXPECT_TRUE(item.getComponent<CanvasGroup>()->blocksRaycasts);

    // Without letting hits through, the item itself is under the finger and takes the drop; pressed
    // and released on it, it still gets no click after a drag.
    item.getComponent<Follow>()->letThrough = false;
    item.rectTransform()->setAnchoredPosition({0, 0});
    rt.frame();
    journal.clear();
    drag(0, {{50, 50}, {480, 80}});
    EXPECT_EQ(journal, (std::vector<std::string>{"Item:down", "Item:beginDrag", "Item:drag", "Item:up",
                                                 "Item:drop", "Item:endDrag"}));
}

TEST_F(UiPointerTest, DragInsideAScrollViewScrollsItAndCancelsTheClick) {
    auto [content, sr] = verticalList();
    sr.inertia = false;
    // Before any scrolling the tile covers y 100 to 200 on screen, and Handle below covers 0 to
    // 100.
    auto& tile = box(content, "Tile", {0, -100}, {200, 100});
    tile.rectTransform()->setAnchors({0, 1}, {0, 1});
    auto& button = tile.addComponent<Button>();
    int clicks = 0;
    button.onClick.add([&] { ++clicks; });
    // A tile with a drag handler of its own hands drags on to the scroll view.
    auto& handle = box(content, "Handle", {0, -200}, {200, 100});
    handle.rectTransform()->setAnchors({0, 1}, {0, 1});
    handle.addComponent<ScrollPassThrough>();
    handle.addComponent<Button>().onClick.add([&] { ++clicks; });
    rt.frame();
    ASSERT_EQ(ui.raycast({100, 150}), &tile);
    EXPECT_NEAR(sr.verticalNormalizedPosition(), 1.0f, 1e-4);

    tap({100, 150});
    EXPECT_EQ(clicks, 1);

    // The content follows the full 300 - 150 = 150 pixels, with nothing lost to the drag
    // threshold. The tile moves along to y 250 to 350, so the finger lifts over it and only the
    // drag rules out the click.
    drag(0, {{100, 150}, {100, 200}, {100, 300}});
    EXPECT_EQ(clicks, 1) << "a drag is not a click";
    EXPECT_NEAR(content.rectTransform()->anchoredPosition().y, 150, 1e-3);

    ASSERT_EQ(ui.raycast({100, 200}), &handle);
    drag(1, {{100, 200}, {100, 300}});
    EXPECT_NEAR(content.rectTransform()->anchoredPosition().y, 250, 1e-3) << "passed through from Handle";
    EXPECT_EQ(clicks, 1) << "and Handle's own button did not fire";

    // Clamped: the content can't be dragged past its ends.
    drag(0, {{100, 20}, {100, 5000}});
    // The normalized position runs against the anchored y: 1 at the top, 0 at the end, where y is
    // 800.
    EXPECT_NEAR(content.rectTransform()->anchoredPosition().y, 800, 1e-3);
    EXPECT_NEAR(sr.verticalNormalizedPosition(), 0.0f, 1e-4);
}

TEST_F(UiPointerTest, AFlickGlidesOnAndStopsAtTheEnd) {
    auto [content, sr] = verticalList();
    rt.frame();
    // 100 pixels a frame of 0.02 s: 5000 pixels a second.
    drag(0, {{100, 20}, {100, 120}, {100, 220}, {100, 320}});
    float released = content.rectTransform()->anchoredPosition().y;
    EXPECT_GT(released, 300.0f) << "the glide starts in the frame the finger lifts";
    EXPECT_GT(sr.velocity().y, 1000.0f);
    rt.frames(5);
    float glided = content.rectTransform()->anchoredPosition().y;
    EXPECT_GT(glided, released + 20.0f) << "keeps moving after the finger left";
    rt.frames(300);
    EXPECT_NEAR(content.rectTransform()->anchoredPosition().y, 800.0f, 1e-3) << "or stops at the end";
    EXPECT_EQ(sr.velocity(), glm::vec2(0));
    // A new press stops a glide at once.
    sr.setVerticalNormalizedPosition(1.0f);
    drag(0, {{100, 20}, {100, 60}, {100, 100}});
    ASSERT_GT(sr.velocity().y, 100.0f);
    rt.input().touchBegin(0, {100, 100});
    rt.frame();
    // One pixel is below the drag threshold, so the press alone has to hold the content still.
    rt.input().touchMove(0, {100, 101});
    rt.frame();
    float held = content.rectTransform()->anchoredPosition().y;
    rt.frames(3);
    EXPECT_NEAR(content.rectTransform()->anchoredPosition().y, held, 1e-3);
    rt.input().touchEnd(0);
    rt.frame();
}

TEST_F(UiPointerTest, FingersAreSeparatePointers) {
    auto& c = canvas("C");
    auto& a = box(c, "A", {0, 0}, {100, 100});
    auto& b = box(c, "B", {200, 0}, {100, 100});
    logOn(a);
    logOn(b);
    rt.frame();
    // Each finger keeps its own pressed object, so B is clicked while A is still held down.
    rt.input().touchBegin(0, {50, 50});
    rt.input().touchBegin(1, {250, 50});
    rt.frame();
    rt.input().touchEnd(1);
    rt.frame();
    rt.input().touchEnd(0);
    rt.frame();
    EXPECT_EQ(journal, (std::vector<std::string>{"A:down", "B:down", "B:up", "B:click", "A:up", "A:click"}));
}

TEST_F(UiPointerTest, NonInteractableButtonsIgnoreClicks) {
    auto& c = canvas("C");
    auto& b = box(c, "B", {0, 0}, {100, 100});
    auto& button = b.addComponent<Button>();
    int clicks = 0;
    auto id = button.onClick.add([&] { ++clicks; });
    rt.frame();
    tap({50, 50});
    button.interactable = false;
    tap({50, 50});
    button.interactable = true;
    b.addComponent<CanvasGroup>().interactable = false;
    tap({50, 50});
    // With both flags on again, only the removed listener can keep the last tap from counting.
    b.getComponent<CanvasGroup>()->interactable = true;
    button.onClick.remove(id);
    tap({50, 50});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointerTest, ButtonTintFollowsPressAndInteractable) {
    auto& c = canvas("C");
    auto& b = box(c, "B", {0, 0}, {100, 100});
    auto& img = *b.getComponent<Image>();
    // On a white image the product with a tint would equal the tint, and replacing the colour
    // could not be told from multiplying it.
    img.color = {1, 0.5f, 1, 1};
    auto& button = b.addComponent<Button>();
    button.targetGraphic = Ref<Graphic>(&img);
    auto drawn = [&] { return ui.drawList().items.at(0).color; };
    rt.frame();
    EXPECT_EQ(drawn(), img.color);
    rt.input().touchBegin(0, {50, 50});
    rt.frame();
    EXPECT_EQ(drawn(), img.color * button.pressedColor);
    rt.input().touchEnd(0);
    rt.frame();
    EXPECT_EQ(drawn(), img.color);
    button.interactable = false;
    rt.frame();
    EXPECT_EQ(drawn(), img.color * button.disabledColor);
    EXPECT_EQ(img.color, glm::vec4(1, 0.5f, 1, 1)) << "the app's colour is left alone";
}

} // namespace
