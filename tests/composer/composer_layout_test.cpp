// The composer's layout on screens of other shapes than the one it was made for: its header, design
// area and rows stay on the screen and clear of one another, and a saved design is still the size
// the design area shows at.

#include "app/sim/scenario.h"
#include "composer/design_capture.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// An upright rectangle in screen pixels with y pointing up: lo is the bottom-left corner, hi the
// top-right.
struct Box {
    glm::vec2 lo, hi;
};

// Measures a part as it lies on the screen, after anchors and canvas scaling have been applied.
Box screenBox(engine::Runtime& rt, const std::string& path) {
    engine::SceneObject* o = rt.find(path, true);
    EXPECT_TRUE(o && o->rectTransform()) << path;
    // A missing part has already failed the expectation above; the zero box lets the remaining
    // checks run without following a null pointer.
    if (!o || !o->rectTransform()) return {};
    // Starts inside out, so the first corner replaces both ends. Taking the minimum and maximum
    // then works whatever order the corners come in.
    Box b{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (const glm::vec3& c : o->rectTransform()->worldCorners()) {
        b.lo = glm::min(b.lo, glm::vec2(c));
        b.hi = glm::max(b.hi, glm::vec2(c));
    }
    return b;
}

} // namespace

TEST(ComposerLayout, PartsStayOnTheScreenAndClearOfOneAnotherAtEveryShape) {
    // Width by height: 9:16 at two sizes, a squatter 3:4, a taller phone, and one screen wider
    // than it is high.
    const glm::ivec2 screens[] = {{1080, 1920}, {720, 1280}, {1200, 1600}, {1080, 2340}, {1600, 1200}};
    // Top to bottom, as the composer stacks them.
    const char* stack[] = {"Header",           "Design Frame", "Actions/Typed Text",
                           "Colours/Colour 1", "Tabs",         "List"};
    // Left to right. The typed text box is also in the stack above, where it stands for this whole
    // row.
    const char* row[] = {"Actions/Typed Text", "Actions/Cancel", "Actions/Preview", "Actions/Save"};
    const std::string data = std::string(VESTRO_SOURCE_DIR) + "/app/data";
    for (glm::ivec2 screen : screens) {
        SCOPED_TRACE(std::to_string(screen.x) + "x" + std::to_string(screen.y));
        // Every screen gets its own folder and host, so saved files and scene state from one shape
        // cannot affect the next.
        vestro::testing::TempFolder tmp{"composer-layout"};
        vestro::Host host;
        vestro::ScenarioRunner runner(host);
        // The screen size and folders are set before the scene loads. The composer is opened
        // through its button, and two frames pass before and after the click so that the layout is
        // in place when it is measured.
        auto result = runner.run("screen " + std::to_string(screen.x) + " " + std::to_string(screen.y) +
                                     "\nfolder persistent " + (tmp / "persistent").string() +
                                     "\nfolder streaming " + data + "/StreamingAssets\nscenes " + data +
                                     "/scenes\nscene vestro\nframes 2\n"
                                     "call \"Canvas/Main Menu/Catalogue Entry/Open Composer\" Button.click\n"
                                     "frames 2\n",
                                 "layout", tmp.path().string());
        ASSERT_TRUE(result.ok) << result.message;
        engine::Runtime& rt = host.runtime();
        const std::string composer = "Canvas/Main Menu/Composer/";
        const glm::vec2 size(screen);
        // Half a pixel of slack on each side absorbs rounding in the canvas scaling.
        for (const char* part : stack) {
            Box b = screenBox(rt, composer + part);
            EXPECT_TRUE(b.lo.x >= -0.5f && b.hi.x <= size.x + 0.5f && b.lo.y >= -0.5f &&
                        b.hi.y <= size.y + 0.5f)
                << part << " runs off the screen";
        }
        // With y upwards, a part's top edge may not rise above the bottom edge of the part before
        // it. Comparing neighbours is enough, since the list is in stacking order.
        for (std::size_t i = 1; i < std::size(stack); ++i)
            EXPECT_LE(screenBox(rt, composer + stack[i]).hi.y,
                      screenBox(rt, composer + stack[i - 1]).lo.y + 0.5f)
                << stack[i] << " reaches into " << stack[i - 1];
        for (std::size_t i = 0; i < std::size(row); ++i) {
            Box b = screenBox(rt, composer + row[i]);
            EXPECT_TRUE(b.lo.x >= -0.5f && b.hi.x <= size.x + 0.5f) << row[i] << " runs off the screen";
            if (i > 0) {
                EXPECT_LE(screenBox(rt, composer + row[i - 1]).hi.x, b.lo.x) << row[i];
            }
        }
        // The action row stands in the middle of the screen.
        const float left = screenBox(rt, composer + row[0]).lo.x;
        // The right margin runs from the last button's right edge to the screen's edge. The row is
        // centred when it matches the left margin, which is simply the first box's left edge.
        const float right = size.x - screenBox(rt, composer + row[std::size(row) - 1]).hi.x;
        EXPECT_NEAR(left, right, 1.0f);
        // A saved design is as large as the design area shows on the screen.
        engine::SceneObject* area = rt.find(composer + "Design Frame/Design Area", true);
        engine::SceneObject* panel = rt.find("Canvas/Main Menu/Composer", true);
        ASSERT_TRUE(area && panel);
        // The size is the area's share of the panel, both in canvas units, times the screen in
        // pixels. An area 820 wide on a 1080 panel and a 540 pixel screen gives 410.
        const glm::ivec2 saved = composer::captureSize(area->rectTransform()->rect().size(),
                                                       panel->rectTransform()->rect().size(), screen);
        const Box shown = screenBox(rt, composer + "Design Frame/Design Area");
        // The saved size is a whole number of pixels while the shown box need not be, so they may
        // differ by up to half a pixel from rounding alone.
        EXPECT_NEAR(saved.x, shown.hi.x - shown.lo.x, 1.0f);
        EXPECT_NEAR(saved.y, shown.hi.y - shown.lo.y, 1.0f);
    }
}
