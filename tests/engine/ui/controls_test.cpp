/*
 * Tests the UI controls through a running fixture: image fill, scrollbar, dropdown, grid layout
 * and scroll view. Each test builds a small object tree on a canvas, sets values or sends touches,
 * then reads back component state, rectangles or the draw list. Setters are checked at once, while
 * layout, drawing and input need refresh() or a frame first. Listeners record the values they
 * receive, so the tests also fix when an event must not fire.
 */
#include "ui_fixture.h"

#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"

#include <cmath>
#include <limits>

using namespace engine;
using ui_test::UiFixture;

namespace {

using UiControlsTest = UiFixture;

TEST_F(UiControlsTest, FillAmountStaysWithinRange) {
    auto& c = canvas("C");
    auto& img = *box(c, "Bar", {0, 0}, {100, 10}).getComponent<Image>();
    // Out-of-range values are clamped to 0..1. NaN has its own row because it compares false with
    // both bounds and can slip through a simple clamp; it must become 0.
    img.imageType = ImageType::Filled;
    struct Case {
        float set, want;
    } cases[] = {{0.25f, 0.25f},
                 {-0.5f, 0.0f},
                 {1.5f, 1.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f}};
    for (auto& k : cases) {
        img.setFillAmount(k.set);
        EXPECT_FLOAT_EQ(img.fillAmount(), k.want) << k.set;
    }
    // The amount must also reach the draw item, not just the getter.
    img.setFillAmount(0.6f);
    refresh();
    ASSERT_EQ(ui.drawList().items.size(), 1u);
    EXPECT_TRUE(ui.drawList().items[0].filled);
    EXPECT_FLOAT_EQ(ui.drawList().items[0].fillAmount, 0.6f);
    img.setFillAmount(0);
    refresh();
    EXPECT_TRUE(ui.drawList().items.empty()) << "an empty fill draws nothing";
}

TEST_F(UiControlsTest, ScrollbarValueIsClampedAndMovesTheHandle) {
    auto& c = canvas("C");
    auto& bar = box(c, "Bar", {0, 0}, {200, 20});
    auto& area = box(bar, "Area", {0, 0}, {200, 20}, false);
    auto& handle = box(area, "Handle", {0, 0}, {0, 0});
    // With no size delta, the handle's extent comes from its anchors alone, and those are what the
    // scrollbar moves.
    handle.rectTransform()->setSizeDelta({0, 0});
    auto& sb = bar.addComponent<Scrollbar>();
    sb.handleRect = Ref<RectTransform>(handle.rectTransform());
    sb.setSize(0.25f);
    std::vector<float> seen;
    sb.onValueChanged.add([&](float v) { seen.push_back(v); });

    struct Case {
        float set, want;
    } cases[] = {{0.5f, 0.5f}, {2.0f, 1.0f}, {1.0f, 1.0f}, {-3.0f, 0.0f}, {std::nanf(""), 0.0f}};
    // The value is clamped before it is compared with the old one. So 2.0 announces 1.0, the
    // following 1.0 is silent, -3.0 announces 0.0, and NaN, also taken as 0, is silent again.
    for (auto& k : cases) {
        sb.setValue(k.set);
        EXPECT_FLOAT_EQ(sb.value(), k.want) << k.set;
    }
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f, 0.0f})) << "only changes are announced";

    // A handle of size 0.25 leaves 0.75 of the bar as travel, so value 1 puts its anchors at 0.75
    // and 1.0.
    sb.setValue(1.0f);
    auto h = handle.rectTransform();
    EXPECT_FLOAT_EQ(h->anchorMin().x, 0.75f);
    EXPECT_FLOAT_EQ(h->anchorMax().x, 1.0f);
    sb.direction = Scrollbar::Direction::RightToLeft;
    // Assigning direction moves nothing by itself; the change of value from 1 to 0 places the
    // handle under the new direction.
    sb.setValue(0.0f);
    EXPECT_FLOAT_EQ(h->anchorMin().x, 0.75f) << "right to left: value 0 sits at the right end";

    // Three steps allow 0, 0.5 and 1, and 0.3 is nearest to 0.5.
    sb.numberOfSteps = 3;
    sb.setValue(0.3f);
    EXPECT_FLOAT_EQ(sb.value(), 0.5f);

    // Dragging the handle: left to right, grabbing its centre and moving to 3/4 of the travel.
    sb.direction = Scrollbar::Direction::LeftToRight;
    sb.numberOfSteps = 0;
    sb.setValue(0.0f);
    // On the 200-pixel bar the handle is 50 wide, so its centre starts at 25 and it can travel
    // 150. Moving by 112.5 gives 112.5 / 150 = 0.75. A frame follows each input so that press,
    // move and release are handled one at a time.
    rt.frame();
    rt.input().touchBegin(0, {25, 10});
    rt.frame();
    rt.input().touchMove(0, {25 + 150 * 0.75f, 10});
    rt.frame();
    rt.input().touchEnd(0);
    rt.frame();
    EXPECT_NEAR(sb.value(), 0.75f, 1e-4);
}

TEST_F(UiControlsTest, DropdownOptionsValueAndEvent) {
    auto& c = canvas("C");
    auto& d = box(c, "Drop", {0, 0}, {200, 40});
    auto& caption = box(d, "Label", {0, 0}, {200, 40}, false).addComponent<Text>();
    auto& dd = d.addComponent<Dropdown>();
    dd.captionText = Ref<Text>(&caption);
    std::vector<int> seen;
    dd.onValueChanged.add([&](int v) { seen.push_back(v); });

    // The first options select entry 0 and fill in the caption without an event: seen has no
    // leading 0.
    dd.addOptions({"All Categories", "Favorites"});
    dd.addOption("Shirts");
    EXPECT_EQ(dd.options().size(), 3u);
    EXPECT_EQ(caption.text, "All Categories");
    dd.setValue(2);
    EXPECT_EQ(caption.text, "Shirts");
    dd.setValue(7);
    EXPECT_EQ(dd.value(), 2) << "clamped to the last option, unchanged: no event";
    dd.setValue(-1);
    EXPECT_EQ(dd.value(), 0);
    dd.setValue(1);
    dd.clearOptions();
    EXPECT_EQ(dd.value(), 0);
    EXPECT_EQ(caption.text, "");
    EXPECT_EQ(seen, (std::vector<int>{2, 0, 1})) << "clearing resets the value silently";
}

TEST_F(UiControlsTest, DropdownListChoosesByClick) {
    auto& c = canvas("C");
    auto& d = box(c, "Drop", {0, 500}, {200, 40});
    auto& list = box(c, "List", {0, 0}, {200, 460}, false);
    auto& row = box(list, "Row", {0, 420}, {200, 40});
    box(row, "RowLabel", {0, 0}, {200, 40}, false).addComponent<Text>();
    // The template row stays inactive and is only copied, yet it still counts as a child of the
    // list.
    row.setActive(false);
    auto& dd = d.addComponent<Dropdown>();
    dd.itemTemplate = Ref<SceneObject>(&row);
    dd.addOptions({"a", "b", "c"});
    rt.frame();

    tap({100, 520});
    ASSERT_TRUE(dd.isShown());
    // Four children are the template plus one row per option, so child(0) is the template and
    // child(2) is the second option.
    ASSERT_EQ(list.childCount(), 4);
    EXPECT_EQ(list.child(2)->getComponentInChildren<Text>()->text, "b");
    // The template spans y 420 to 460 and the first row takes its place; the second spans 380 to
    // 420, which contains 400.
    tap({100, 400}); // the second row: one row height below the template
    EXPECT_EQ(dd.value(), 1);
    EXPECT_FALSE(dd.isShown());
    rt.frame();
    EXPECT_EQ(list.childCount(), 1) << "the rows are gone";
}

TEST_F(UiControlsTest, GridLayoutPlacesChildren) {
    // The fifth child has index 4. In the flexible case 395 units remain after padding: three
    // cells need 320 and four need 430, so it lands in row 1, column 1, at x 115 and y 187. With
    // two columns it opens row 2, at y 132. Starting from the right puts that first cell in the
    // right-hand column, and centring adds half of the spare 185 to x.
    struct Case {
        const char* what;
        GridLayoutGroup::Constraint constraint;
        int count;
        GridLayoutGroup::Corner corner;
        TextAnchor align;
        glm::vec2 wantChild4; // bottom-left corner in screen pixels of the fifth child
    } cases[] = {
        // 400 x 300 area at (0, 0), cells 100 x 50, spacing 10 x 5, padding left 5, top 8.
        {"flexible fills the width: 3 per row",
         GridLayoutGroup::Constraint::Flexible,
         0,
         GridLayoutGroup::Corner::UpperLeft,
         TextAnchor::UpperLeft,
         {5 + 110, 300 - 8 - 55 - 50}},
        {"two fixed columns",
         GridLayoutGroup::Constraint::FixedColumnCount,
         2,
         GridLayoutGroup::Corner::UpperLeft,
         TextAnchor::UpperLeft,
         {5, 300 - 8 - 2 * 55 - 50}},
        {"from the upper right",
         GridLayoutGroup::Constraint::FixedColumnCount,
         2,
         GridLayoutGroup::Corner::UpperRight,
         TextAnchor::UpperLeft,
         {5 + 110, 300 - 8 - 2 * 55 - 50}},
        {"centred: 210 wide in 395",
         GridLayoutGroup::Constraint::FixedColumnCount,
         2,
         GridLayoutGroup::Corner::UpperLeft,
         TextAnchor::UpperCenter,
         {5 + (395 - 210) / 2.0f, 300 - 8 - 2 * 55 - 50}},
    };
    for (auto& k : cases) {
        auto& c = canvas("C");
        auto& g = box(c, "Grid", {0, 0}, {400, 300}, false);
        auto& grid = g.addComponent<GridLayoutGroup>();
        grid.cellSize = {100, 50};
        grid.spacing = {10, 5};
        // The first entry is the left padding and the third is the top.
        grid.padding = {5, 0, 8, 0};
        grid.constraint = k.constraint;
        grid.constraintCount = k.count;
        grid.startCorner = k.corner;
        grid.childAlignment = k.align;
        std::vector<SceneObject*> kids;
        for (int i = 0; i < 6; ++i)
            kids.push_back(&box(g, "Cell" + std::to_string(i), {0, 0}, {1, 1}));
        box(g, "Hidden", {0, 0}, {1, 1}).setActive(false);
        refresh();
        auto corners = kids[4]->rectTransform()->worldCorners();
        EXPECT_NEAR(corners[0].x, k.wantChild4.x, 1e-3) << k.what;
        EXPECT_NEAR(corners[0].y, k.wantChild4.y, 1e-3) << k.what;
        EXPECT_EQ(kids[4]->rectTransform()->size(), glm::vec2(100, 50)) << k.what;
        // Every case builds its own canvas, so the old one is destroyed and a frame run before the
        // next begins.
        rt.destroy(c);
        rt.frame();
    }
}

TEST_F(UiControlsTest, GridPreferredSizeCountsRowsOfActiveChildren) {
    auto& c = canvas("C");
    auto& g = box(c, "Grid", {0, 0}, {400, 300}, false);
    auto& grid = g.addComponent<GridLayoutGroup>();
    grid.cellSize = {100, 50};
    grid.spacing = {10, 5};
    grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    grid.constraintCount = 5;
    // With no children the size must be zero; counting gaps as n - 1 would otherwise make it
    // negative.
    EXPECT_EQ(grid.preferredSize(), glm::vec2(0, 0));
    for (int i = 0; i < 7; ++i)
        box(g, "Cell", {0, 0}, {1, 1});
    // Seven children in five columns need two rows, the second partly filled. Gaps count only
    // between cells, giving 540 by 105, even though the grid's own rectangle is just 400 wide.
    EXPECT_EQ(grid.gridSize(), glm::ivec2(5, 2));
    EXPECT_EQ(grid.preferredSize(), glm::vec2(5 * 100 + 4 * 10, 2 * 50 + 5));
}

TEST_F(UiControlsTest, ScrollViewFollowsItsBarAndSetsIt) {
    auto& c = canvas("C");
    auto& view = box(c, "View", {0, 0}, {300, 100});
    auto& content = box(view, "Content", {0, 0}, {900, 100}, false);
    auto& bar = box(c, "Bar", {0, 200}, {300, 20});
    auto& sb = bar.addComponent<Scrollbar>();
    auto& sr = view.addComponent<ScrollRect>();
    sr.content = Ref<RectTransform>(content.rectTransform());
    sr.horizontalScrollbar = Ref<Scrollbar>(&sb);
    sr.vertical = false;
    rt.frame();
    // The view shows 300 of 900 units, so the bar's size is one third and the content can scroll
    // by 600.
    EXPECT_NEAR(sb.size(), 1.0f / 3.0f, 1e-4);
    EXPECT_NEAR(sb.value(), 0.0f, 1e-4);

    sb.setValue(0.5f);
    // No frame runs in between: the bar's event must move the content at once, half of 600 to the
    // left.
    EXPECT_NEAR(content.rectTransform()->anchoredPosition().x, -300, 1e-3);
    sr.setHorizontalNormalizedPosition(1.0f);
    rt.frame();
    EXPECT_NEAR(sb.value(), 1.0f, 1e-4);
    EXPECT_NEAR(content.rectTransform()->anchoredPosition().x, -600, 1e-3);
    sb.setValue(0.99999f); // a value very near the end stays near it
    rt.frame();
    // The frame must not snap the bar to 1 when it synchronizes it with the content, which is
    // about 0.006 units short of its end.
    EXPECT_NEAR(sb.value(), 0.99999f, 1e-4);
}

} // namespace
