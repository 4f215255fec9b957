/*
 * Tests how canvases, groups, masks and scales decide what a screen point hits and what is drawn.
 * Each test builds boxes on canvases, calls refresh() so that layout and the draw list match the
 * tree, then queries raycast() or reads the items. After any change to the tree the refresh has to
 * be repeated before checking. Hits are expected front to back and draw items back to front, and
 * the screen is 800 by 600 pixels.
 */
#include "ui_fixture.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/text.h"

using namespace engine;
using ui_test::UiFixture;

namespace {

using UiHitTest = UiFixture;

// Sort order decides between canvases first; within a canvas, children lie above their parent and
// later siblings above earlier ones.
TEST_F(UiHitTest, TopmostIsLaterCanvasChildAndSibling) {
    auto& low = canvas("Low", 0);
    auto& high = canvas("High", 5);
    auto& back = box(low, "Back", {0, 0}, {400, 400});
    auto& child = box(back, "Child", {50, 50}, {100, 100});
    auto& first = box(back, "First", {200, 200}, {100, 100});
    auto& second = box(back, "Second", {250, 250}, {100, 100});
    auto& overlay = box(high, "Overlay", {500, 500}, {100, 100});
    // A high-order canvas made first must still win over a low-order one made later.
    auto& late = canvas("LateLow", -1);
    // Under covers exactly the same square as Overlay, so the point (550, 550) is decided by
    // canvas order alone, -1 against 5.
    box(late, "Under", {500, 500}, {100, 100});
    refresh();

    struct Case {
        glm::vec2 at;
        SceneObject* want;
    } cases[] = {
        {{10, 10}, &back},      // only the parent
        {{60, 60}, &child},     // child above parent
        {{260, 260}, &second},  // later sibling above earlier
        {{210, 210}, &first},   // earlier sibling where the later one is not
        {{550, 550}, &overlay}, // higher sort order
        {{700, 100}, nullptr},  // nothing
    };
    for (auto& c : cases)
        EXPECT_EQ(ui.raycast(c.at), c.want) << c.at.x << "," << c.at.y;
    // First spans 200 to 300 and Second 250 to 350, so both contain 260, and Back lies under them.
    // Child ends at 150 and must not be listed.
    auto all = ui.raycastAll({260, 260});
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0], &second);
    EXPECT_EQ(all[1], &first);
    EXPECT_EQ(all[2], &back);
}

TEST_F(UiHitTest, SkippedObjectsLetHitsThrough) {
    auto& c = canvas("C");
    auto& back = box(c, "Back", {0, 0}, {400, 400});
    auto& front = box(c, "Front", {0, 0}, {100, 100});
    // The point (20, 20) lies inside all three nested or stacked boxes, so the object that is hit
    // tells which ones were skipped.
    auto& inner = box(front, "Inner", {0, 0}, {50, 50});
    refresh();
    ASSERT_EQ(ui.raycast({20, 20}), &inner);

    // The rows depend on their order: the first adds the CanvasGroup to front that the second
    // fetches again. want is the object hit while the block is in force.
    struct Case {
        const char* what;
        std::function<void()> block, unblock;
        SceneObject* want;
    } cases[] = {
        {"group blocks nothing", [&] { front.addComponent<CanvasGroup>().blocksRaycasts = false; },
         [&] { front.getComponent<CanvasGroup>()->blocksRaycasts = true; }, &back},
        {"group ignoring its parents",
         [&] {
             // Front's group lets hits through for its whole subtree, but inner's own group
             // ignores it, so inner can still be hit.
             front.getComponent<CanvasGroup>()->blocksRaycasts = false;
             auto& g = inner.addComponent<CanvasGroup>();
             g.ignoreParentGroups = true;
         },
         [&] {
             front.getComponent<CanvasGroup>()->blocksRaycasts = true;
             // Inner's group is disabled, not removed; left active, it would go on shielding inner
             // from the groups above it.
             inner.getComponent<CanvasGroup>()->setEnabled(false);
         },
         &inner},
        {"inactive subtree", [&] { front.setActive(false); }, [&] { front.setActive(true); }, &back},
        {"raycast target off", [&] { inner.getComponent<Image>()->raycastTarget = false; },
         [&] { inner.getComponent<Image>()->raycastTarget = true; }, &front},
        {"graphic disabled", [&] { inner.getComponent<Image>()->setEnabled(false); },
         [&] { inner.getComponent<Image>()->setEnabled(true); }, &front},
    };
    // Each change is undone and refreshed before the next row, so that every row starts with inner
    // on top again.
    for (auto& k : cases) {
        k.block();
        refresh();
        EXPECT_EQ(ui.raycast({20, 20}), k.want) << k.what;
        k.unblock();
        refresh();
    }
}

TEST_F(UiHitTest, MaskClipsHitsAndDrawing) {
    auto& c = canvas("C");
    auto& view = box(c, "View", {100, 100}, {100, 100}, false);
    view.addComponent<RectMask>();
    // The item spans x 150 to 350 while the mask ends at 200. So x 160 is visible, and x 260 is
    // inside the item but cut off.
    auto& item = box(view, "Item", {50, 0}, {200, 50});
    refresh();
    EXPECT_EQ(ui.raycast({160, 120}), &item);
    EXPECT_EQ(ui.raycast({260, 120}), nullptr); // outside the mask
    // The view was made without an image, so the item is the only thing to draw.
    ASSERT_EQ(ui.drawList().items.size(), 1u);
    const UiDrawItem& d = ui.drawList().items[0];
    EXPECT_TRUE(d.clipped);
    // The clip is the mask's own rectangle, not its overlap with the item, which would start at
    // 150.
    EXPECT_FLOAT_EQ(d.clip.x, 100);
    EXPECT_FLOAT_EQ(d.clip.width, 100);
    // Moved wholly outside the mask, the item is neither drawn nor hit.
    item.rectTransform()->setAnchoredPosition({300, 0});
    // The item now starts at x 400, past the mask's right edge, and must be left out of the list,
    // not passed on with nothing visible.
    refresh();
    EXPECT_TRUE(ui.drawList().items.empty());
}

TEST_F(UiHitTest, CanvasScaleMapsUnitsToScreenPixels) {
    auto& c = canvas("C");
    auto& b = box(c, "B", {10, 10}, {50, 50});
    // A zero reference resolution means that scaleFactor is used as it stands. Otherwise the scale
    // comes from screen over reference: 800 / 400 = 2 for match 0, 600 / 150 = 4 for match 1, and
    // for 0.5 the geometric mean of 2 and 1, which is about 1.414.
    struct Case {
        float scaleFactor;
        glm::vec2 reference;
        float match;
        float wantScale;
    } cases[] = {
        {2.0f, {0, 0}, 0, 2.0f},                   // constant factor
        {1.0f, {400, 300}, 0, 2.0f},               // follows the width
        {1.0f, {800, 150}, 1, 4.0f},               // follows the height
        {1.0f, {400, 600}, 0.5f, std::sqrt(2.0f)}, // halfway in log space: 2x wide, 1x high
    };
    for (auto& k : cases) {
        auto& cv = *c.getComponent<Canvas>();
        cv.scaleFactor = k.scaleFactor;
        cv.referenceResolution = k.reference;
        cv.matchWidthOrHeight = k.match;
        refresh();
        EXPECT_NEAR(cv.appliedScale(), k.wantScale, 1e-4);
        auto corners = b.rectTransform()->worldCorners();
        // Corner 0 is the bottom left and corner 2 the top right, so the box runs from 10 to 60
        // units times the scale.
        EXPECT_NEAR(corners[0].x, 10 * k.wantScale, 1e-3);
        EXPECT_NEAR(corners[2].y, 60 * k.wantScale, 1e-3);
        // The canvas covers the screen exactly, whatever the scale.
        auto cc = c.rectTransform()->worldCorners();
        EXPECT_NEAR(cc[0].x, 0, 1e-3);
        EXPECT_NEAR(cc[2].x, 800, 1e-3);
        EXPECT_NEAR(cc[2].y, 600, 1e-3);
        // 35 units is the centre of the box; at scale 4 that is pixel 140, in a box from 40 to
        // 240.
        EXPECT_EQ(ui.raycast(glm::vec2(35) * k.wantScale), &b);
    }
}

TEST_F(UiHitTest, DrawListInDrawingOrderWithGroupAlpha) {
    // The top canvas is made first so that creation order and drawing order differ; its text must
    // still come last.
    auto& c2 = canvas("Top", 1);
    auto& c1 = canvas("Bottom", 0);
    auto& a = box(c1, "A", {0, 0}, {10, 10});
    auto& b = box(a, "B", {0, 0}, {10, 10});
    auto& t = box(c2, "T", {0, 0}, {10, 10}, false);
    auto& label = t.addComponent<Text>();
    label.text = "hello";
    label.fontSize = 20;
    c2.getComponent<Canvas>()->scaleFactor = 1.5f;
    // The group on A also covers its child B, whose own alpha of 0.8 becomes 0.8 * 0.5 = 0.4.
    a.addComponent<CanvasGroup>().alpha = 0.5f;
    b.getComponent<Image>()->color = {1, 0, 0, 0.8f};
    refresh();
    auto& items = ui.drawList().items;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].source.get(), &a);
    EXPECT_EQ(items[1].source.get(), &b);
    EXPECT_FLOAT_EQ(items[1].color.a, 0.4f);
    EXPECT_EQ(items[2].kind, UiDrawItem::Kind::Text);
    EXPECT_EQ(items[2].text, "hello");
    // The font size of 20 is multiplied by the canvas scale of 1.5.
    EXPECT_FLOAT_EQ(items[2].fontSize, 30.0f); // canvas units times the scale
}

// The draw list keeps its texts' storage from frame to frame: texts that change, appear and go
// (long ones, past the inline size) must still come out whole and in order.
TEST_F(UiHitTest, DrawListTextsStayRightAsTheyChangeFromFrameToFrame) {
    auto& c = canvas("C");
    std::vector<Text*> labels;
    for (const char* name : {"L0", "L1", "L2"}) {
        auto& o = box(c, name, {0, 0}, {10, 10}, false);
        labels.push_back(&o.addComponent<Text>());
    }
    // Between frames each label switches among long, short and empty, so a slot holds text of a
    // different length, or of a different label, than it did before.
    const std::vector<std::vector<std::string>> frames = {
        {"a first label long enough to need the heap", "short", "a third label, also quite long"},
        {"", "now the second one is the long one here", "x"},
        {"the first again, longer than any before it was", "", "and a last long label at the end"},
        {"tiny", "tiny too", ""},
    };
    for (const auto& texts : frames) {
        std::vector<std::string> want;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            labels[i]->text = texts[i];
            // An empty text yields no draw item, so later labels move up: in the second frame, the
            // second label's text is item 0.
            if (!texts[i].empty()) want.push_back(texts[i]);
        }
        refresh();
        std::vector<std::string> got;
        for (const UiDrawItem& item : ui.drawList().items)
            got.push_back(item.text);
        // Comparing whole lists catches leftover items and wrong order as well as damaged text.
        EXPECT_EQ(got, want);
    }
}

} // namespace
