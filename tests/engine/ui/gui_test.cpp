#include "ui_fixture.h"

#include "engine/ui/gui.h"

using namespace engine;
using ui_test::UiFixture;

namespace {

// An exit prompt like the app's: a full-screen dismiss button and a picture in the middle.
struct Prompt : Component {
    TexturePtr picture = std::make_shared<Texture2D>(2, 2, PixelFormat::RGB24);
    Rect buttonRect{100, 50, 200, 100}; // GUI pixels: 100 from the left, 50 from the top
    int presses = 0;
    int passes = 0;
    std::vector<GuiEventType> kinds;
    void onGui() override {
        ++passes;
        kinds.push_back(Gui::eventType());
        if (Gui::button(buttonRect, picture)) ++presses;
        Gui::drawTexture({0, 0, 10, 10}, picture);
    }
};

class GuiTest : public UiFixture {
  protected:
    GuiTest() : prompt(rt.scene().createObject("Prompt").addComponent<Prompt>()) {}
    Prompt& prompt;
};

TEST_F(GuiTest, ButtonPressFromATouchInGuiCoordinates) {
    // Screen y counts from the bottom of the 600-pixel screen; GUI y from the top.
    struct Case {
        glm::vec2 down, up;
        int presses;
    } cases[] = {
        {{150, 500}, {150, 500}, 1}, // GUI (150, 100): inside
        {{150, 560}, {150, 560}, 0}, // GUI (150, 40): above the button
        {{150, 100}, {150, 100}, 0}, // where the button would be with y counted from the bottom
        {{150, 500}, {700, 300}, 0}, // pressed on it, released off it
        {{700, 300}, {150, 500}, 0}, // released on it without a press on it
    };
    for (auto& k : cases) {
        prompt.presses = 0;
        rt.input().touchBegin(0, k.down);
        rt.frame();
        rt.input().touchMove(0, k.up);
        rt.frame();
        rt.input().touchEnd(0);
        rt.frame();
        EXPECT_EQ(prompt.presses, k.presses)
            << k.down.x << "," << k.down.y << " -> " << k.up.x << "," << k.up.y;
    }
}

TEST_F(GuiTest, PassesPerFrameAndDrawingOnlyInRepaint) {
    rt.frame();
    EXPECT_EQ(prompt.kinds, (std::vector<GuiEventType>{GuiEventType::Repaint}));
    prompt.kinds.clear();
    rt.input().pointerPress({150, 500});
    rt.frame();
    rt.input().pointerRelease();
    rt.frame();
    EXPECT_EQ(prompt.kinds, (std::vector<GuiEventType>{GuiEventType::MouseDown, GuiEventType::Repaint,
                                                       GuiEventType::MouseUp, GuiEventType::Repaint}));
    EXPECT_EQ(ui.guiPassCount(), 2);
    EXPECT_EQ(prompt.presses, 1);
    auto& cmds = ui.guiDrawList().commands;
    ASSERT_EQ(cmds.size(), 2u) << "one frame's drawing, not one per pass";
    EXPECT_EQ(cmds[0].rect.y, 50);
    EXPECT_EQ(cmds[0].texture, prompt.picture);
    Gui::drawTexture({0, 0, 1, 1}, prompt.picture); // outside a pass: nothing
    EXPECT_FALSE(Gui::button({0, 0, 800, 600}, prompt.picture));
    EXPECT_EQ(ui.guiDrawList().commands.size(), 2u);
}

TEST_F(GuiTest, OverlappingButtonsGiveThePressToTheFirstCalled) {
    struct Two : Component {
        int first = 0, second = 0;
        void onGui() override {
            if (Gui::button(Rect{0, 0, 800, 600}, std::string())) ++first;
            if (Gui::button(Rect{100, 100, 100, 100}, std::string("ok"))) ++second;
        }
    };
    prompt.setEnabled(false);
    auto& two = rt.scene().createObject("Two").addComponent<Two>();
    tap({150, 450});
    EXPECT_EQ(two.first, 1);
    EXPECT_EQ(two.second, 0);
    auto& cmds = ui.guiDrawList().commands;
    ASSERT_EQ(cmds.size(), 3u); // box, box, label
    EXPECT_EQ(cmds[0].kind, GuiDrawCommand::Kind::Box);
    EXPECT_EQ(cmds[2].kind, GuiDrawCommand::Kind::Label);
    EXPECT_EQ(cmds[2].text, "ok");
}

} // namespace
