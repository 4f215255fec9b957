// Skins, the two-version switch, the scrolling texture and the long press, driven through the
// immediate-mode buttons and the frame ticks of a Host world.

#include "character_world.h"
#include "characters/skin_components.h"
#include "engine/animation/name_hash.h"
#include "engine/render/renderer_components.h"

#include <gtest/gtest.h>

using characters_test::CharacterWorld;
using characters_test::controllerJson;
using characters_test::texture;

namespace {

// controller is pasted in as a JSON object, not as a quoted string, so it must be complete JSON
// such as controllerJson returns.
std::string animObject(const std::string& name, const std::string& controller) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "Animator", "controller": )" + controller +
           "}]}";
}

// changTexture's button centre: (⌊W/2⌋, 0.85·H) on 1080 × 1920.
constexpr float kSkinX = 540, kSkinY = 0.85f * 1920;

// The Animator begins in "idle", the first state, and "active" can be entered only by its trigger.
// Body has no material and Sparkle starts hidden, so a change to either must come from
// changTexture.
std::string skinScene() {
    return animObject("Anim", controllerJson("Base Layer", {"idle", "active"})) +
           R"(, {"name": "Body", "components": [{"type": "MeshRenderer"}]},
               {"name": "Sparkle", "active": false},
               {"name": "Skin", "components": [{"type": "changTexture", "anim": "Anim", "rend": "Body",
                                                 "particlenya": "Sparkle"}]})";
}

// Null covers both a renderer without a material and a material without a texture, so a test can
// ask before any skin has been worn.
engine::TexturePtr bodyTexture(CharacterWorld& w) {
    return w.get<engine::MeshRenderer>("Body").drawnMaterial()
               ? w.get<engine::MeshRenderer>("Body").drawnMaterial()->mainTexture
               : nullptr;
}

} // namespace

// A press moves the choice in pil and fires the animation; the texture changes only when SpinAct
// is called, which the test does by hand.
TEST(ChangTexture, PressesStepThroughTheSkinsAndSpinActWearsTheChosenOne) {
    CharacterWorld w(skinScene());
    auto& c = w.get<changTexture>("Skin");
    c.texturehello = {texture("a"), texture("b"), texture("c")};
    std::vector<int> seen;
    // With three skins the fourth press shows the wrap: pil goes from 0 to 1, 2, back to 0, then
    // 1.
    for (int i = 0; i < 4; ++i) {
        w.clickGui(kSkinX, kSkinY);
        seen.push_back(c.pil);
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    EXPECT_EQ(bodyTexture(w), nullptr) << "the press alone does not change the skin";
    EXPECT_TRUE(w.get<engine::Animator>("Anim").isName("Base Layer.active")) << "the press fires \"active\"";
    // pil is 1 after the four presses, so the second texture, "b", is put on.
    c.SpinAct();
    ASSERT_NE(bodyTexture(w), nullptr);
    EXPECT_EQ(bodyTexture(w)->name, "b");

    w.clickGui(100, kSkinY); // beside the button
    EXPECT_EQ(c.pil, 1);
}

// Three presses and three SpinAct calls each meet the empty list, yet the message may appear once
// only. pil stays 0 and the "active" trigger still fires.
TEST(ChangTexture, AnEmptySkinListIsLoggedOnceAndTheButtonStillAnimates) {
    CharacterWorld w(skinScene());
    auto& c = w.get<changTexture>("Skin");
    engine::LogCapture log;
    for (int i = 0; i < 3; ++i) {
        w.clickGui(kSkinX, kSkinY);
        c.SpinAct();
    }
    EXPECT_EQ(c.pil, 0);
    EXPECT_TRUE(w.get<engine::Animator>("Anim").isName("Base Layer.active"));
    int mentions = 0;
    for (const auto& line : log.lines())
        mentions += line.find("'texturehello' is empty") != std::string::npos;
    EXPECT_EQ(mentions, 1);
}

// runlow is a bool that no transition tests, so its value can be read without the animator
// changing state. stopEffect raises it at once and it drops about a second later.
TEST(ChangTexture, EffectsRestartTheParticleAndLowerRunlowASecondLater) {
    CharacterWorld w(animObject("Anim", controllerJson("Base Layer", {"idle"}, {"runlow"})) +
                     R"(, {"name": "Sparkle", "active": false},
                        {"name": "Skin", "components": [{"type": "changTexture", "anim": "Anim",
                                                          "particlenya": "Sparkle"}]})");
    auto& c = w.get<changTexture>("Skin");
    c.startEffect(); // no audio sources configured: only the particle
    EXPECT_TRUE(w.obj("Sparkle").activeSelf());
    c.stopEffect();
    auto& anim = w.get<engine::Animator>("Anim");
    EXPECT_TRUE(anim.getBool("runlow"));
    // 45 frames are 0.9 s, just before the drop; the 10 below make 1.1 s, just after it.
    w.frames(45);
    EXPECT_TRUE(anim.getBool("runlow"));
    w.frames(10);
    EXPECT_FALSE(anim.getBool("runlow"));
}

TEST(TextureBrachio, EachPressSwapsTheTwoVersions) {
    CharacterWorld w(R"({"name": "Skin"}, {"name": "Skeleton", "active": false},
                        {"name": "Switch", "components": [{"type": "texturebrachio", "Ob": ["Skin", "Skeleton"]}]})");
    // Button (W − 0.17·H, 0.8·H, 0.07·H, 0.07·H): centre at (1080 − 326.4 + 67.2, 1603.2).
    const float x = 1080 - 0.17f * 1920 + 0.035f * 1920, y = 0.835f * 1920;
    // x works out at 820.8 and y at 1603.2, in GUI pixels from the top left as clickGui expects.
    w.clickGui(x, y);
    EXPECT_FALSE(w.obj("Skin").activeSelf());
    EXPECT_TRUE(w.obj("Skeleton").activeSelf());
    EXPECT_TRUE(w.get<texturebrachio>("Switch").skel);
    w.clickGui(x, y);
    EXPECT_TRUE(w.obj("Skin").activeSelf());
    EXPECT_FALSE(w.obj("Skeleton").activeSelf());
}

// 50 frames of 0.02 s at 0.5 give 0.5 on x, and at -2 give -2 on y. The offset is expected to run
// on past one texture width, not to be folded back into 0 to 1.
TEST(ZebraColor, TheOffsetGrowsBySpeedPerSecondOnBothAxes) {
    CharacterWorld w(
        R"({"name": "Zebra", "components": [{"type": "zebraColor", "Speed": 0.5, "speed2": -2}]})");
    auto& z = w.get<zebraColor>("Zebra");
    z.zebraText = std::make_shared<engine::Material>();
    w.frames(50); // one second
    EXPECT_NEAR(z.zebraText->mainTextureOffset.x, 0.5f, 1e-4f);
    EXPECT_NEAR(z.zebraText->mainTextureOffset.y, -2.0f, 1e-4f);
}

TEST(AutoFill, OnlyAHoldOfMoreThanThreeQuartersOfASecondInTheHoldStateFires) {
    struct Case {
        std::string what;
        std::string pressState, releaseState;
        int holdFrames;
        bool fires;
    };
    // The first two rows sit on either side of the 0.75 s limit: 38 frames of 0.02 s make 0.76 s,
    // 37 make 0.74 s. The last two hold for 1.2 s, so only the state can be what stops them.
    const std::vector<Case> cases = {
        {"a hold of 0.76 s fires", "act2_idle", "act2_idle", 38, true},
        {"a hold of 0.74 s does not", "act2_idle", "act2_idle", 37, false},
        {"a press outside the hold state is not timed", "walk", "walk", 60, false},
        {"a release in another state fires nothing", "act2_idle", "walk", 60, false},
    };
    for (const auto& c : cases) {
        CharacterWorld w(animObject("Dino", controllerJson("base", {"act2_idle", "walk", "uniAct"})) +
                         R"(, {"name": "Touch", "components": [{"type": "autoFill", "anim": "Dino"}]})");
        auto& anim = w.get<engine::Animator>("Dino");
        auto& a = w.get<autoFill>("Touch");
        // The state is kept as a hash of its full path, layer name first, so the controller's
        // layer has to be called "base" here.
        EXPECT_EQ(a.openingState, engine::hashOf("base.act2_idle")) << c.what;
        // The frame after play lets the animator enter the state before the press asks which one
        // it is in.
        anim.play(c.pressState);
        w.frames(1);
        a.onPointerDown();
        // One frame fewer than the hold, as the frame that brings in the release state below makes
        // up the full count.
        w.frames(c.holdFrames - 1);
        anim.play(c.releaseState);
        w.frames(1);
        a.onPointerUp();
        w.frames(1);
        EXPECT_EQ(anim.isName("base.uniAct"), c.fires) << c.what;
    }
}

TEST(AutoFill, APressReleasedElsewhereKeepsTimingUntilAReleaseInTheHoldState) {
    CharacterWorld w(animObject("Dino", controllerJson("base", {"act2_idle", "walk", "uniAct"})) +
                     R"(, {"name": "Touch", "components": [{"type": "autoFill", "anim": "Dino"}]})");
    auto& anim = w.get<engine::Animator>("Dino");
    auto& a = w.get<autoFill>("Touch");
    // The press counts because the animator is in its default state, act2_idle, the first one
    // listed.
    a.onPointerDown();
    anim.play("walk");
    w.frames(1);
    a.onPointerUp();
    EXPECT_TRUE(a.TouchBoolean);
    EXPECT_FALSE(anim.isName("base.uniAct"));
    anim.play("act2_idle");
    // These 40 frames alone make 0.8 s, over the limit, so the result does not hang on whether the
    // frame spent in walk is counted.
    w.frames(40);
    a.onPointerUp();
    w.frames(1);
    EXPECT_FALSE(a.TouchBoolean);
    EXPECT_TRUE(anim.isName("base.uniAct"));
}
