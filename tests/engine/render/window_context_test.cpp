#include "engine/render/renderer.h"
#include "engine/render/window_context.h"
#include "render_test_support.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// The same renderer draws into a window: under X (or Xvfb) a real one, without a display SDL's
// offscreen driver. Either way the frame must be readable and presentable.
TEST(WindowContext, RendersReadsBackAndPresents) {
    auto window = WindowContext::create("vestro test", {96, 64});
    EXPECT_EQ(window->size(), glm::ivec2(96, 64));
    Renderer renderer(*window);
    DrawList list;
    list.screenClear = {0, 0, 1, 1};
    UiImage red;
    red.position = {0, 0};
    red.pivot = {0, 0};
    red.size = {16, 16};
    red.color = {1, 0, 0, 1};
    list.ui.push_back(red);
    renderer.render(list);
    renderer.present();
    EXPECT_TRUE(window->pollEvents(nullptr));
    const auto frame = renderer.readPixels({0, 0, 96, 64});
    EXPECT_TRUE(test::near(test::rgbAt(*frame, 2, 2), {255, 0, 0}));
    EXPECT_TRUE(test::near(test::rgbAt(*frame, 50, 50), {0, 0, 255}));
    EXPECT_FALSE(window->videoDriver().empty());
}

TEST(WindowContext, NonPositiveSizeIsAnError) {
    EXPECT_THROW(WindowContext::create("bad", {0, 10}), std::invalid_argument);
    EXPECT_THROW(createHeadlessContext({10, -1}), std::invalid_argument);
}

} // namespace
} // namespace engine
