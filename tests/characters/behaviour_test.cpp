// The interactive characters: action buttons gated by animator states, the baby dinosaur walking to
// the parent shown, the anger meter, the tap counters, the spin and the fairy.

#include "character_world.h"
#include "characters/action_buttons.h"
#include "characters/anger_meter.h"
#include "characters/dino_family.h"
#include "characters/fairy.h"
#include "characters/tap_counters.h"
#include "engine/animation/name_hash.h"
#include "engine/render/renderer_components.h"
#include "platform/engine.h"

#include <gtest/gtest.h>

#include <set>

#include <glm/geometric.hpp>

using characters_test::CharacterWorld;
using characters_test::controllerJson;

namespace {

// Puts character components into small scenes assembled from JSON strings, drives them with
// clicks, animator triggers and direct calls, and checks the animator parameters, transforms and
// visibility that result. Helpers build the pieces: one wraps a controller in an object, others
// give a whole dinosaur family, flat or on a scaled stage, and the anger meter's panel tree. A
// test joins them into a CharacterWorld, which has already run one frame when the test gets it;
// exact frame counts include that frame. At 0.02 s a frame, 50 frames make a second, and most
// waits are chosen just before or just after a computed moment.
std::string animObject(const std::string& name, const std::string& controller,
                       const std::string& extra = "") {
    // The extra text lands right after the name, so it must start with its own comma, as in ,
    // "active": false. The controller is pasted in as raw JSON.
    return R"({"name": ")" + name + R"(")" + extra +
           R"(, "components": [{"type": "Animator", "controller": )" + controller + "}]}";
}

} // namespace

// A button answers only if layer 0 is in the state with the exact path it expects, layer name
// included. The table pairs clicks that must fire with the same click in a wrong state or layer.
TEST(ActionButtons, ButtonsShowOnlyWhileLayerZeroIsInTheirStateByFullPath) {
    struct Case {
        std::string what;
        std::string component; // on "Buttons", animators "A" (and "B")
        std::string layer, state;
        glm::vec2 click;     // GUI pixels on 1080 × 1920
        std::string trigger; // expected on "A"
        bool fires;
    };
    const glm::vec2 low{540, 0.91f * 1920}; // the centred button at 0.86·H
    // actionAnim wants "Base Layer.idle" and pilihAnim "base.idle", so each is also tried with the
    // other spelling of the layer. The throw buttons mirror each other: 0.17 × 1920 = 326.4 pixels
    // from the left edge, and the same distance from the right, at x = 753.6.
    const std::vector<Case> cases = {
        {"actionAnim in Base Layer.idle", R"({"type": "actionAnim", "anim": ["A", "B"]})", "Base Layer",
         "idle", low, "action", true},
        {"actionAnim in another state", R"({"type": "actionAnim", "anim": ["A", "B"]})", "Base Layer", "walk",
         low, "action", false},
        {"actionAnim: a layer of another name", R"({"type": "actionAnim", "anim": ["A", "B"]})", "base",
         "idle", low, "action", false},
        {"pilihAnim in base.idle", R"({"type": "pilihAnim", "anims": "A"})", "base", "idle", low, "action1",
         true},
        {"pilihAnim in Base Layer.idle", R"({"type": "pilihAnim", "anims": "A"})", "Base Layer", "idle", low,
         "action1", false},
        {"batman2Action right throw",
         R"({"type": "batman2Action", "anim": "A"})",
         "Base Layer",
         "idle_battle_final",
         {0.17f * 1920, 0.91f * 1920},
         "throwright",
         true},
        {"batman2Action left throw",
         R"({"type": "batman2Action", "anim": "A"})",
         "Base Layer",
         "idle_battle_final",
         {1080 - 0.17f * 1920, 0.91f * 1920},
         "throwleft",
         true},
        {"batman2Action outside its battle state",
         R"({"type": "batman2Action", "anim": "A"})",
         "Base Layer",
         "idle",
         {0.17f * 1920, 0.91f * 1920},
         "throwright",
         false},
    };
    for (const auto& c : cases) {
        // The controller starts in the row's state and declares all four triggers, so a trigger
        // that stays unset means the button was away, not that the parameter was lacking.
        const std::string ctrl =
            controllerJson(c.layer, {c.state, "other"}, {}, {"action", "action1", "throwright", "throwleft"});
        // A new world for each row, since a trigger left set by an earlier row would pass for a
        // fresh one.
        CharacterWorld w(animObject("A", ctrl) + "," + animObject("B", ctrl) +
                         R"(, {"name": "Buttons", "components": [)" + c.component + "]}");
        w.clickGui(c.click.x, c.click.y);
        EXPECT_EQ(w.get<engine::Animator>("A").isTriggerSet(c.trigger), c.fires) << c.what;
        // Only the actionAnim rows list two animators, and one click must reach both or neither.
        if (c.component.find("actionAnim") != std::string::npos) {
            EXPECT_EQ(w.get<engine::Animator>("B").isTriggerSet("action"), c.fires) << c.what << " (B)";
        }
    }
}

TEST(ActionButtons, AStateTheContentLacksIsSaidOnceAndItsButtonStaysAway) {
    // Made for other states: "rest" instead of "Base Layer.idle", layer "Base Layer" instead of "base".
    const std::string ctrl = controllerJson("Base Layer", {"rest"}, {}, {"action", "action1"});
    // Starts before the world is built, so a message from the world's own first frame is counted
    // too.
    engine::LogCapture log;
    CharacterWorld w(animObject("A", ctrl) +
                     R"(, {"name": "Buttons", "components": [{"type": "actionAnim", "anim": ["A"]},
                                                             {"type": "pilihAnim", "anims": "A"}]})");
    // Several clicks and frames give the message the chance to repeat; the counts below require
    // exactly one of each.
    for (int i = 0; i < 3; ++i)
        w.clickGui(540, 0.91f * 1920);
    EXPECT_FALSE(w.get<engine::Animator>("A").isTriggerSet("action"));
    // A refused click does not advance the step.
    EXPECT_EQ(w.get<pilihAnim>("Buttons").tm, 0);
    int idle = 0, baseIdle = 0;
    for (const auto& line : log.lines()) {
        // Adds 1 for each line that contains the text, so the message may have other words around
        // it.
        idle += line.find("no state \"Base Layer.idle\"") != std::string::npos;
        baseIdle += line.find("no state \"base.idle\"") != std::string::npos;
    }
    EXPECT_EQ(idle, 1) << "actionAnim says it once, whatever the number of GUI passes";
    EXPECT_EQ(baseIdle, 1) << "and so does pilihAnim";
    w.frames(5);
    EXPECT_EQ(w.get<engine::Animator>("A").fullPathHash(0), engine::hashOf("Base Layer.rest"))
        << "it still animates";
}

// Three animators make a row of three buttons, hidden until the main button is clicked.
TEST(ActionButtons, ASecondRowOfButtonsIsCentredAndEachFiresItsOwnAnimator) {
    const std::string ctrl = controllerJson("Base Layer", {"idle"}, {}, {"action"});
    CharacterWorld w(
        animObject("A", ctrl) + "," + animObject("B", ctrl) + "," + animObject("C", ctrl) +
        R"(, {"name": "Buttons", "components": [{"type": "actionAnim2", "anim": ["A", "B", "C"]}]})");
    auto& b = w.get<actionAnim2>("Buttons");
    // 172.8 - 19.2 + 86.4 = 240, half the row's width: the row runs from 300 to 780 on the
    // 1080-pixel screen.
    EXPECT_NEAR(b.posbtn, 0.09f * 1920 - 0.01f * 1920 + 0.045f * 1920, 1e-3f);
    const float rowY = 0.76f * 1920;
    // Row start, plus one button pitch of 172.8, plus half a button, 67.2: 540 - 240 + 240 = 540.
    // The middle of three buttons sits exactly on the screen's centre.
    const float second = 540 - b.posbtn + 0.09f * 1920 + 0.035f * 1920;
    // The same spot is clicked before and after the row opens, so only the row's visibility can
    // explain the difference.
    w.clickGui(second, rowY);
    EXPECT_FALSE(w.get<engine::Animator>("B").isTriggerSet("action")) << "the row is hidden at first";
    w.clickGui(540, 0.85f * 1920);
    EXPECT_TRUE(b.showButton);
    w.clickGui(second, rowY);
    EXPECT_TRUE(w.get<engine::Animator>("B").isTriggerSet("action"));
    EXPECT_FALSE(w.get<engine::Animator>("A").isTriggerSet("action"));
    EXPECT_FALSE(w.get<engine::Animator>("C").isTriggerSet("action"));
}

// The step goes 1, 2, 3 and wraps to 1, and it advances even where the controller has no trigger
// for it.
TEST(ActionButtons, PilihAnimStepsOneTwoThreeAndAMissingTriggerIsHarmless) {
    CharacterWorld w(animObject("A", controllerJson("base", {"idle"}, {}, {"action1", "action2"})) +
                     R"(, {"name": "Buttons", "components": [{"type": "pilihAnim", "anims": "A"}]})");
    auto& p = w.get<pilihAnim>("Buttons");
    std::vector<int> steps;
    engine::LogCapture log;
    for (int i = 0; i < 5; ++i) {
        w.clickGui(540, 0.91f * 1920);
        steps.push_back(p.tm);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 1, 2}));
    int mentions = 0;
    for (const auto& line : log.lines())
        mentions += line.find("action3") != std::string::npos;
    // Of the five clicks only the third lands on step 3, so one mention is expected.
    EXPECT_EQ(mentions, 1) << "the controller lacks \"action3\": said once";
}

// press() picks an index different from the last one, and SpinAct() applies it to the outfits and
// backgrounds together.
TEST(HellokittySpin, TheOutfitNeverRepeatsAndSpinActShowsIt) {
    CharacterWorld w(
        animObject("Kitty", controllerJson("Base Layer", {"idle"}, {}, {"spinleft", "spinright"})) +
        R"(, {"name": "O0"}, {"name": "O1"}, {"name": "O2"}, {"name": "G0"}, {"name": "G1"}, {"name": "G2"},
                        {"name": "Spin", "components": [{"type": "hellokittySpin", "anim": "Kitty",
                          "baju": ["O0", "O1", "O2"], "bg": ["G0", "G1", "G2"]}]})");
    auto& s = w.get<hellokittySpin>("Spin");
    std::set<int> seen;
    for (int i = 0; i < 60; ++i) {
        const int last = s.spin;
        s.press();
        // An assertion rather than an expectation: the first repeat ends the test and names the
        // press.
        ASSERT_NE(s.spin, last) << "press " << i;
        seen.insert(s.spin);
    }
    // Ruling out repeats alone would allow flipping between two outfits, so all three must have
    // come up in the 60 presses.
    EXPECT_EQ(seen.size(), 3u);
    s.SpinAct();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.obj("O" + std::to_string(i)).activeSelf(), i == s.spin);
        EXPECT_EQ(w.obj("G" + std::to_string(i)).activeSelf(), i == s.spin);
    }
}

namespace {

/// The eggling family: the baby at the origin facing +z, parent 1's spot at (0, 0, 5), parent 2's at
/// (5, 0, 0), home at (0, 0, -3).
std::string babyController() {
    // Each trigger leads from any state to one state: go to waitjump, hop to jump, toslide to
    // slide, tocudle to cuddle, rest to idle. The behaviours attached to the states are what reach
    // the baby's component, so tests steer the baby by setting triggers and running a frame.
    return R"({"name": "baby", "parameters": [
          {"name": "walk", "type": "bool"}, {"name": "tomale", "type": "bool"}, {"name": "tofemale", "type": "bool"},
          {"name": "go", "type": "trigger"}, {"name": "hop", "type": "trigger"}, {"name": "rest", "type": "trigger"},
          {"name": "toslide", "type": "trigger"}, {"name": "tocudle", "type": "trigger"}],
        "layers": [{"name": "Base Layer", "states": [
          {"name": "idle"}, {"name": "waitjump", "behaviours": ["waitjump"]}, {"name": "jump", "behaviours": ["jump"]},
          {"name": "slide", "behaviours": ["startSlide"]}, {"name": "cuddle", "behaviours": ["cudle"]},
          {"name": "calm", "behaviours": ["mengecil"]}],
          "transitions": [
            {"from": "*", "to": "waitjump", "conditions": [{"parameter": "go"}]},
            {"from": "*", "to": "jump", "conditions": [{"parameter": "hop"}]},
            {"from": "*", "to": "slide", "conditions": [{"parameter": "toslide"}]},
            {"from": "*", "to": "cuddle", "conditions": [{"parameter": "tocudle"}]},
            {"from": "*", "to": "idle", "conditions": [{"parameter": "rest"}]}]}]})";
}

// Returns a list of objects without outer brackets, so a caller can append more after a comma. The
// dinocontroller sits on "animbaby" but moves "Body", which is why tests read positions from
// "Body". Spot2 starts inactive: at first parent 1 is the only one shown.
std::string familyScene() {
    const std::string baby = babyController();
    const std::string parent = controllerJson("Base Layer", {"idle"}, {"idlebaby"}, {"slide", "cudle"});
    return R"({"name": "The_Merry_Eggling_Unlocked", "components": [{"type": "babydinoController"}]},
              {"name": "Spot1", "position": [0, 0, 5]}, {"name": "Pose1", "rotation": [0, 90, 0]},
              {"name": "Spot2", "position": [5, 0, 0], "active": false}, {"name": "Pose2"},
              {"name": "Home", "position": [0, 0, -3]},
              {"name": "Body", "components": [{"type": "Animator", "controller": )" +
           baby + R"(}]},
              {"name": "animbaby", "components": [{"type": "dinocontroller", "anim": "Body", "dino": "Body",
                                                    "basePos": "Home", "speed": 2}]},
              {"name": "Mother", "components": [{"type": "Animator", "controller": )" +
           parent + R"(},
                 {"type": "brotherController", "anim": "Mother", "typedino": 1, "target": "Spot1", "targetRot": "Pose1"}]},
              {"name": "Father", "components": [{"type": "Animator", "controller": )" +
           parent + R"(},
                 {"type": "brotherController", "anim": "Father", "typedino": 2, "target": "Spot2", "targetRot": "Pose2"}]})";
}

} // namespace

TEST(BabyDino, WalksToTheParentShownStopsWithinOneUnitAndCallsAfterTwoSeconds) {
    CharacterWorld w(familyScene());
    auto& baby = w.get<dinocontroller>("animbaby");
    auto& body = w.obj("Body").transform();
    auto& anim = w.get<engine::Animator>("Body");
    // 0.6 s of plain idling: with parent 1's spot shown all along, the baby must still not move.
    w.frames(30);
    EXPECT_FALSE(baby.startInteractive) << "passive until the waitjump state";
    EXPECT_NEAR(glm::length(body.position()), 0, 1e-5f);
    EXPECT_TRUE(w.get<engine::Animator>("Mother").getBool("idlebaby"));

    anim.setTrigger("go");
    // The trigger needs a frame to enter waitjump, whose behaviour makes the baby interactive; the
    // second leaves time for the walk to begin.
    w.frames(2);
    EXPECT_TRUE(baby.startInteractive);
    EXPECT_EQ(baby.interactiveType, 1);
    EXPECT_TRUE(anim.getBool("walk"));
    // The spot is 5 units off, so 4 units remain to the ring: 2 s or 100 frames, with a few to
    // spare.
    w.frames(105); // 2 units a second: the 1-unit ring is reached after 2 s
    EXPECT_FALSE(anim.getBool("walk"));
    // The walk ends one unit short, so a distance of 0 shows that the last unit is covered in a
    // jump.
    EXPECT_NEAR(glm::distance(body.position(), glm::vec3(0, 0, 5)), 0, 1e-4f) << "it jumps onto the spot";
    EXPECT_NEAR(body.eulerAngles().y, 90, 0.1f) << "and takes the pose";
    // Checked only a few frames after arrival, so the call that comes later is proved to wait.
    EXPECT_FALSE(anim.getBool("tomale"));
    // 2.2 s more, just past the two-second delay.
    w.frames(110);
    EXPECT_TRUE(anim.getBool("tomale")) << "about two seconds after arriving";
    EXPECT_EQ(baby.timing, 5);
}

// The target is chosen anew while the baby walks: parent 1 before parent 2, and with neither
// shown, home.
TEST(BabyDino, ParentOneWinsWithNeitherItGoesHomeUnlessSliding) {
    CharacterWorld w(familyScene());
    auto& baby = w.get<dinocontroller>("animbaby");
    auto& body = w.obj("Body").transform();
    w.obj("Spot2").setActive(true);
    w.get<engine::Animator>("Body").setTrigger("go");
    w.frames(3);
    EXPECT_EQ(baby.interactiveType, 1) << "both shown: parent 1";
    w.obj("Spot1").setActive(false);
    w.frames(1);
    EXPECT_EQ(baby.interactiveType, 2);
    w.obj("Spot2").setActive(false);
    // Set before the next frame, because that frame would already start the walk home.
    baby.slide = true;
    const glm::vec3 before = body.position();
    w.frames(20);
    EXPECT_EQ(baby.interactiveType, 0);
    EXPECT_NEAR(glm::distance(body.position(), before), 0, 1e-5f) << "sliding: it stays";
    baby.slide = false;
    // 6 s at 2 units a second is far more than the roughly 3 units to home, so the baby has
    // stopped by itself.
    w.frames(300);
    EXPECT_LT(glm::distance(body.position(), glm::vec3(0, 0, -3)), 0.4f) << "home, within 0.4";
    // A step is 0.04 units, so the first position inside the 0.4 ring lies no deeper than about
    // 0.36.
    EXPECT_GT(glm::distance(body.position(), glm::vec3(0, 0, -3)), 0.3f) << "it stops at the ring";
}

// Entering the jump state sets the flag and lowers the speed, and leaving it undoes both. In
// between, the body is pushed forward.
TEST(BabyDino, JumpStateCarriesTheBabyAlongAndSlowsItWhileItLasts) {
    CharacterWorld w(familyScene());
    auto& baby = w.get<dinocontroller>("animbaby");
    auto& anim = w.get<engine::Animator>("Body");
    anim.setTrigger("hop");
    w.frames(1);
    EXPECT_TRUE(baby.jump);
    EXPECT_FLOAT_EQ(baby.speed, 0.25f);
    // Read after the frame that entered the state, so the next four are whole jump frames.
    const float z = w.obj("Body").transform().position().z;
    w.frames(4);
    // The 0.25 is added per frame, not per second: four frames give 1 unit, where scaling by 0.02
    // s would give 0.02.
    EXPECT_NEAR(w.obj("Body").transform().position().z - z, 4 * 0.25f, 1e-4f)
        << "per frame, along its forward";
    anim.setTrigger("rest");
    w.frames(1);
    EXPECT_FALSE(baby.jump);
    // Back to the speed of 2 given in the scene.
    EXPECT_FLOAT_EQ(baby.speed, 2);
}

// Entering a state sets the baby's flag and fires the trigger on one parent's animator: slide goes
// to parent 1, cuddle to parent 2.
TEST(BabyDino, SlideAndCuddleStatesCallTheirParentAndKeepTheBabyFromWalkingHome) {
    CharacterWorld w(familyScene());
    auto& baby = w.get<dinocontroller>("animbaby");
    auto& anim = w.get<engine::Animator>("Body");
    anim.setTrigger("toslide");
    w.frames(1);
    EXPECT_TRUE(anim.isName("Base Layer.slide"));
    EXPECT_TRUE(baby.slide);
    EXPECT_TRUE(w.get<engine::Animator>("Mother").isTriggerSet("slide")) << "parent 1 slides";
    EXPECT_FALSE(w.get<engine::Animator>("Father").isTriggerSet("slide"));
    anim.setTrigger("tocudle");
    w.frames(1);
    EXPECT_TRUE(baby.cudle);
    EXPECT_TRUE(w.get<engine::Animator>("Father").isTriggerSet("cudle")) << "parent 2 cuddles";
    EXPECT_FALSE(w.get<engine::Animator>("Mother").isTriggerSet("cudle"));
    // Made interactive with neither spot shown, it stays put while sliding or cuddling.
    w.obj("Spot1").setActive(false);
    // Set by hand because the usual way, the waitjump state, would take the baby out of the cuddle
    // state under test.
    baby.startInteractive = true;
    const glm::vec3 before = w.obj("Body").transform().position();
    // 20 frames at 2 units a second would carry a walking baby 0.8 units towards home.
    w.frames(20);
    EXPECT_NEAR(glm::distance(w.obj("Body").transform().position(), before), 0, 1e-5f);
    EXPECT_FALSE(anim.getBool("tomale"));
}

// femaleScript copies the visibility of "Body" into its own animator's "idlebaby" on every frame,
// so both directions are tried, each with one frame to take effect.
TEST(BabyDino, TheMotherSeesWhetherTheBabyIsShown) {
    CharacterWorld w(familyScene() + R"(, {"name": "Ma", "components": [{"type": "Animator", "controller": )" +
                     controllerJson("Base Layer", {"idle"}, {"idlebaby"}) +
                     R"(}, {"type": "femaleScript", "anim": "Ma", "baby": "Body"}]})");
    auto& ma = w.get<engine::Animator>("Ma");
    w.frames(1);
    EXPECT_TRUE(ma.getBool("idlebaby"));
    w.obj("Body").setActive(false);
    w.frames(1);
    EXPECT_FALSE(ma.getBool("idlebaby"));
    w.obj("Body").setActive(true);
    w.frames(1);
    EXPECT_TRUE(ma.getBool("idlebaby"));
}

namespace {
/// The family on a stage one hundredth of the world's size, moved and turned: 1 stage unit is 1 cm.
/// The baby at the stage's origin facing +z, parent 1's spot 5 units ahead, home 3 units behind.
std::string stagedFamily() {
    // Father stands at 7 with his spot at -2 in his own space, which puts the spot 5 stage units
    // ahead of the baby. Everything but babydinoController hangs under "Stage", so hiding that one
    // object hides the whole family.
    return R"({"name": "The_Merry_Eggling_Unlocked", "components": [{"type": "babydinoController"}]},
              {"name": "Stage", "position": [0.3, -0.2, 0.6], "rotation": [90, 30, 0], "scale": [0.01, 0.01, 0.01],
               "children": [
                 {"name": "Home", "position": [0, 0, -3]},
                 {"name": "Body", "components": [{"type": "Animator", "controller": )" +
           babyController() + R"(}], "children": [
                   {"name": "animbaby", "components": [{"type": "dinocontroller", "anim": "Stage/Body",
                    "dino": "Stage/Body", "basePos": "Stage/Home", "speed": 2}]}]},
                 {"name": "Father", "position": [0, 0, 7], "children": [
                   {"name": "Spot", "position": [0, 0, -2]}, {"name": "Pose", "rotation": [0, 180, 0]}],
                  "components": [{"type": "brotherController", "typedino": 1, "target": "Stage/Father/Spot",
                                  "targetRot": "Stage/Father/Pose"}]}]})";
}

// World position to stage coordinates, undoing move, turn and scale, so expectations can use the
// same numbers as the scene's JSON.
glm::vec3 onStage(CharacterWorld& w, const std::string& path) {
    return w.obj("Stage").transform().inverseTransformPoint(w.obj(path).transform().position());
}
} // namespace

// One stage unit is 0.01 world units here. Any distance or speed applied in world units would be
// wrong by a factor of 100.
TEST(BabyDino, ItsDistancesAndSpeedsAreInTheUnitsOfItsStage) {
    CharacterWorld w(stagedFamily());
    auto& anim = w.get<engine::Animator>("Stage/Body");
    auto homeDistance = [&] { return glm::distance(onStage(w, "Stage/Body"), glm::vec3(0, 0, -3)); };
    // Hiding the father hides his spot with him, so home is the only place left to go.
    w.obj("Stage/Father").setActive(false);
    anim.setTrigger("hop");
    w.frames(1);
    const float z = onStage(w, "Stage/Body").z;
    w.frames(4);
    EXPECT_NEAR(onStage(w, "Stage/Body").z - z, 4 * 0.25f, 1e-4f) << "the jump: a quarter of a stage unit a frame";
    anim.setTrigger("go");
    // Lets the state change and the start of the walk pass before measuring, so that the 25 frames
    // below are all walking.
    w.frames(5);
    const float before = homeDistance();
    w.frames(25);
    // 25 frames are 0.5 s, at 2 units a second exactly 1 stage unit.
    EXPECT_NEAR(before - homeDistance(), 2 * 25 / 50.0f, 1e-3f) << "home at 2 stage units a second";
    w.frames(100);
    // With steps of 0.04 the baby stops somewhere between 0.36 and 0.40, hence 0.38 with half a
    // step of tolerance.
    EXPECT_NEAR(homeDistance(), 0.38f, 0.021f) << "it stops inside the 0.4 ring";

    w.obj("Stage/Father").setActive(true);
    // 6.6 units to the ring take about 165 frames, so 150 is just too early and 180 just late
    // enough.
    w.frames(150); // about 7.6 units to the spot, its 1-unit ring reached after 3.3 s
    EXPECT_TRUE(anim.getBool("walk")) << "not there yet";
    w.frames(30);
    EXPECT_FALSE(anim.getBool("walk"));
    EXPECT_NEAR(glm::distance(onStage(w, "Stage/Body"), glm::vec3(0, 0, 5)), 0, 1e-3f) << "onto the spot";
    const glm::quat pose = w.obj("Stage/Father/Pose").transform().rotation();
    // A quaternion and its negative are the same rotation, hence the absolute value; a result near
    // 1 means equal rotations, without the ambiguity of Euler angles.
    EXPECT_GT(std::abs(glm::dot(w.obj("Stage/Body").transform().rotation(), pose)), 0.9999f) << "in its pose";
}

// Hiding and showing the stage must return position, rotation, the interactive flag and the
// animator's state to the beginning.
TEST(BabyDino, ShownAgainItIsBackOnItsStartPoseAndPassive) {
    CharacterWorld w(stagedFamily());
    auto& baby = w.get<dinocontroller>("Stage/Body/animbaby");
    auto& body = w.obj("Stage/Body").transform();
    // Local, because the start pose is relative to the stage and the stage itself is moved and
    // turned.
    const glm::vec3 start = body.localPosition();
    w.get<engine::Animator>("Stage/Body").setTrigger("go");
    w.frames(60);
    // Guards the rest: had the baby not moved, being back at the start would prove nothing. The
    // message prints its state for that case.
    ASSERT_GT(glm::distance(body.localPosition(), start), 1) << "it walked to its father " << baby.interactiveType << " " << baby.startInteractive << " " << baby.distance << " " << w.get<engine::Animator>("Stage/Body").isName("Base Layer.waitjump");
    w.obj("Stage").setActive(false);
    // A frame with the stage hidden, so the hiding and the showing do not fall together.
    w.frames(1);
    w.obj("Stage").setActive(true);
    w.frames(1);
    EXPECT_NEAR(glm::distance(body.localPosition(), start), 0, 1e-5f);
    EXPECT_NEAR(glm::length(body.localEulerAngles()), 0, 1e-3f);
    EXPECT_FALSE(baby.startInteractive);
    EXPECT_EQ(baby.timing, -1);
    EXPECT_TRUE(w.get<engine::Animator>("Stage/Body").isName("Base Layer.idle")) << "its controller starts over";
}

namespace {
std::string angerScene(bool hulkShown) {
    // The component's JSON names only the Hulk, not the panel or the bar. The filler children
    // place Panel at index 6 under Root and Meter at index 3 under Frame, so keep their number and
    // order when editing.
    return animObject("Hulk", controllerJson("Base Layer", {"idle", "hit"}, {}, {}),
                      std::string(R"(, "active": )") + (hulkShown ? "true" : "false")) +
           R"(, {"name": "CanvasUI", "children": [{"name": "Root", "children": [
                  {"name": "c0"}, {"name": "c1"}, {"name": "c2"}, {"name": "c3"}, {"name": "c4"}, {"name": "c5"},
                  {"name": "Panel", "active": false, "children": [{"name": "Frame", "children": [
                     {"name": "f0"}, {"name": "f1"}, {"name": "f2"}, {"name": "Meter", "children": [{"name": "Bar"}]}]}]}]}]},
               {"name": "Anger", "components": [{"type": "controller", "animHulk": "Hulk", "hulk": "Hulk"}]})";
}
} // namespace

// Each tap adds to the emotion, and the emotion sets how fast the meter climbs. Without taps the
// emotion drops to 0 and the meter sinks.
TEST(AngerMeter, QuickTapsClimbFasterAndAPauseLetsItSink) {
    CharacterWorld w(angerScene(true));
    auto& m = w.get<controller>("Anger");
    // The panel is inactive in the scene, so the component's start must have shown it.
    EXPECT_TRUE(w.obj("CanvasUI/Root/Panel").activeSelf()) << "the panel shows with the meter";
    float afterFirst = 0;
    // A tap every 10 frames, 0.2 s, stays well inside the half second after which the emotion is
    // lost.
    for (int tap = 0; tap < 10; ++tap) {
        w.rt.input().pointerPress({100, 100});
        w.frames(1);
        w.rt.input().pointerRelease();
        w.frames(9);
        if (tap == 0) afterFirst = m.Angrymeter;
    }
    // It starts at 0.1, and each of the ten taps adds 0.1: 1.1.
    EXPECT_NEAR(m.emotion, 0.1f + 10 * 0.1f, 1e-4f);
    // A steady climb would give about ten times the first tap's gain, so exceeding that shows
    // acceleration.
    EXPECT_GT(m.Angrymeter, 10 * afterFirst) << "each tap makes it climb faster";
    EXPECT_FLOAT_EQ(w.obj("CanvasUI/Root/Panel/Frame/Meter/Bar").transform().localScale().y, m.Angrymeter);
    // The last tap was 10 frames ago, so this makes 0.6 s, just past the half second.
    w.frames(20); // still climbing until half a second after the last tap
    const float peak = m.Angrymeter;
    EXPECT_FLOAT_EQ(m.emotion, 0);
    w.frames(50);
    EXPECT_FLOAT_EQ(m.emotion, 0);
    EXPECT_LT(m.Angrymeter, peak);
    // One second of sinking costs less than a tenth of the peak.
    EXPECT_GT(m.Angrymeter, 0.9f * peak) << "it sinks slowly";
    w.obj("Anger").setActive(false);
    EXPECT_FALSE(w.obj("CanvasUI/Root/Panel").activeSelf());
}

TEST(AngerMeter, TapsWhileTheCharacterIsHiddenAreIgnored) {
    CharacterWorld w(angerScene(false));
    auto& m = w.get<controller>("Anger");
    // A marker value: a tap that counted would change it. No frame runs before the checks, so
    // nothing but the call could have touched the fields.
    m.timeClick = 1;
    m.clickEmotion();
    EXPECT_FLOAT_EQ(m.timeClick, 1);
    EXPECT_FLOAT_EQ(m.emotion, 0.1f);
    EXPECT_FALSE(m.alert);
}

// The count is a static shared by every tapAnim in the scene. Exactly three distinct characters
// complete the set, and more than three do not.
TEST(TapCounters, ThreeCharactersTappedOnceCompleteTheSetAFourthSpoilsIt) {
    const std::string ctrl = controllerJson("base", {"hold"}, {}, {"act"});
    // Builds n characters, each with a separate tap object, all pointing at the same hidden prize.
    auto scene = [&](int n) {
        std::string s = R"({"name": "Prize", "active": false})";
        for (int i = 0; i < n; ++i) {
            const std::string name = "C" + std::to_string(i);
            s += "," + animObject(name, ctrl) + R"(, {"name": ")" + name +
                 R"(tap", "components": [{"type": "tapAnim", "anims": ")" + name +
                 R"(", "TextRout": "Prize"}]})";
        }
        return s;
    };
    {
        CharacterWorld w(scene(3));
        for (int i = 0; i < 3; ++i) {
            w.get<tapAnim>("C" + std::to_string(i) + "tap").onPointerDown();
            w.get<tapAnim>("C0tap").onPointerDown(); // a second tap on one character does not count
        }
        // The frame after the taps is the one that finds the set complete, shows the prize and
        // puts the count back to 0.
        w.frames(1);
        EXPECT_TRUE(w.obj("Prize").activeSelf());
        EXPECT_EQ(tapAnim::poin, 0);
    }
    {
        CharacterWorld w(scene(4));
        for (int i = 0; i < 4; ++i)
            w.get<tapAnim>("C" + std::to_string(i) + "tap").onPointerDown();
        // All four taps come before any frame, so the count is already 4 when it is looked at; a
        // frame after the third would find a complete set.
        w.frames(1);
        EXPECT_FALSE(w.obj("Prize").activeSelf());
        EXPECT_EQ(tapAnim::poin, 4);
    }
    // Read after the second world is gone: the static outlives it and must not carry the 4 over.
    EXPECT_EQ(tapAnim::poin, 0) << "a new runtime starts the count over";
}

TEST(TapCounters, TheBirdNeedsFourCountedTapsTheSparkleBlocksCounting) {
    CharacterWorld w(animObject("Bird", controllerJson("base", {"idle", "hold"}, {}, {"act"})) +
                     R"(, {"name": "Prize"}, {"name": "Sparkle"}, {"name": "Pollen"},
                        {"name": "Tap", "components": [{"type": "birdOnTop", "anims": "Bird", "TextRout": "Prize",
                                                        "particle": "Sparkle", "pollen": "Pollen"}]})");
    auto& b = w.get<birdOnTop>("Tap");
    // The scene leaves the prize active, so the component itself must hide it at the start.
    EXPECT_FALSE(w.obj("Prize").activeSelf());
    // The bird starts in idle; the counted taps are made in hold.
    w.get<engine::Animator>("Bird").play("hold");
    for (int i = 0; i < 3; ++i) {
        b.onPointerDown();
        // The first tap of the pair shows the sparkle, so this one must be ignored; six calls give
        // a count of 3.
        b.onPointerDown(); // while the sparkle shows
        // 1.1 s, long enough for the sparkle to go away so that the next round counts.
        w.frames(55);
    }
    EXPECT_EQ(b.poin, 3);
    EXPECT_FALSE(w.obj("Prize").activeSelf());
    b.onPointerDown();
    w.frames(1);
    EXPECT_TRUE(w.obj("Prize").activeSelf());
    // Showing the prize starts the count over.
    EXPECT_EQ(b.poin, 0);
    // Either is accepted: the trigger still pending, or already used up by a move to base.act.
    EXPECT_TRUE(w.get<engine::Animator>("Bird").isTriggerSet("act") ||
                w.get<engine::Animator>("Bird").isName("base.act"));
}

// Status 1 means under way and 0 arrived. The position is read from "AI", the status from the
// animator on "Fairy".
TEST(Fairy, FliesAfterItsTargetAndSnapsOntoItWhenClose) {
    CharacterWorld w(animObject("Fairy", R"({"name": "f", "parameters": [{"name": "status", "type": "int"}],
                                              "layers": [{"name": "Base Layer", "states": [{"name": "fly"}]}]})") +
                     R"(, {"name": "Target", "position": [3, 0, 4]},
                        {"name": "AI", "components": [{"type": "thinkerbellAI", "target": "Target", "anim": "Fairy"}]})");
    // The AI moves its own object: put it on the fairy itself.
    auto& ai = w.get<thinkerbellAI>("AI");
    w.frames(1);
    EXPECT_EQ(w.get<engine::Animator>("Fairy").getInteger("status"), 1);
    // The world's own first frame counts, so two frames have run: 2 × 10 × 0.02 = 0.4 units.
    EXPECT_NEAR(glm::distance(w.obj("AI").transform().position(), glm::vec3(0)), 2 * 10 * 0.02f, 1e-3f)
        << "10 units a second, two frames";
    // The target is 5 units away (3, 4, 5 triangle), 25 frames at this speed; 32 have run by now.
    w.frames(30);
    EXPECT_NEAR(glm::distance(w.obj("AI").transform().position(), glm::vec3(3, 0, 4)), 0, 1e-5f);
    EXPECT_EQ(w.get<engine::Animator>("Fairy").getInteger("status"), 0);
    EXPECT_LT(ai.distance, 0.01f);
}

TEST(Fairy, ItsAnimatorFollowsItsTurnAndAFreshFairyReplacesTheOldOneWhenShown) {
    engine::LogCapture log;
    CharacterWorld w(animObject("Fairy", R"({"name": "f", "parameters": [{"name": "status", "type": "int"},
                                              {"name": "rotation", "type": "float"}],
                                              "layers": [{"name": "Base Layer", "states": [{"name": "fly"}]}]})",
                                R"(, "rotation": [0, 40, 0])") +
                     R"(, {"name": "Feed", "rotation": [0, 40, 0], "components": [{"type": "animThinkerbel", "anim": "Fairy"}]},
                        {"name": "Holder", "active": false, "components": [{"type": "resetThinkerbell", "Tinkerbell": "Template"}],
                         "children": [{"name": "Old Fairy", "position": [1, 2, 3]}]},
                        {"name": "Template", "position": [7, 7, 7], "scale": [3, 3, 3]})");
    auto& anim = w.get<engine::Animator>("Fairy");
    w.frames(1);
    EXPECT_NEAR(anim.getFloat("rotation"), 40, 1e-3f);
    // Calls the method by its "type.method" name with a list of arguments, instead of through the
    // component.
    engine::callOperation(w.obj("Feed"), "animThinkerbel.setStatus", {2});
    EXPECT_EQ(anim.getInteger("status"), 2);

    // Activation makes the holder swap its child for a copy of "Template".
    w.obj("Holder").setActive(true);
    w.frames(1);
    EXPECT_TRUE(log.hasLine("reset thinkerbell"));
    // Exactly one child: the old fairy is gone and one copy is in. An assertion, since the next
    // line uses child 0.
    ASSERT_EQ(w.obj("Holder").childCount(), 1);
    engine::SceneObject& fresh = *w.obj("Holder").child(0);
    EXPECT_NE(fresh.name(), "Old Fairy");
    // The template sits at (7, 7, 7) with scale 3, so zero and one show that the copy is reset,
    // not just parented.
    EXPECT_EQ(fresh.transform().localPosition(), glm::vec3(0));
    EXPECT_EQ(fresh.transform().localScale(), glm::vec3(1));
}

TEST(AngerMeter, NextPoseSwitchesBetweenPosesOneAndThreeByType) {
    struct Case {
        int type, pose, next;
    };
    // Types 0 and 1 swap poses 1 and 3, and type 0 also goes from 0 to 3, while type 2 goes from 0
    // to 1.
    const std::vector<Case> cases = {{0, 3, 1}, {0, 1, 3}, {0, 0, 3}, {1, 1, 3}, {1, 3, 1}, {2, 0, 1}};
    for (const auto& c : cases) {
        // A fresh capture for each row, so the "klik" line must come from this row's call.
        engine::LogCapture log;
        CharacterWorld w(animObject("Hulk", R"({"name": "h", "parameters": [{"name": "pose", "type": "int"},
                                                  {"name": "hit", "type": "trigger"}],
                                                  "layers": [{"name": "Base Layer", "states": [{"name": "idle"}]}]})") +
                         R"(, {"name": "Pose", "components": [{"type": "controllerPose", "animHulk": "Hulk", "anim": "Hulk"}]})");
        auto& hulk = w.get<engine::Animator>("Hulk");
        hulk.setInteger("pose", c.pose);
        engine::callOperation(w.obj("Pose"), "controllerPose.nextpose", {c.type});
        EXPECT_EQ(hulk.getInteger("pose"), c.next) << "type " << c.type << " from pose " << c.pose;
        // The logged number is the pose before the switch: type 0 from pose 3 logs "klik 3" and
        // ends on 1.
        EXPECT_TRUE(log.hasLine("klik " + std::to_string(c.pose)));
        engine::callOperation(w.obj("Pose"), "controllerPose.clickEmotion", {});
        EXPECT_TRUE(hulk.isTriggerSet("hit"));
    }
}

TEST(AngerMeter, TheColourPulsesBetweenItsTwoInFortyFramesEachWay) {
    CharacterWorld w(R"({"name": "Face", "components": [{"type": "MeshRenderer"},
                         {"type": "emoLerp", "CL": [[1, 1, 1, 1], [1, 0, 0, 1]]}]})");
    auto& face = w.get<engine::RendererComponent>("Face");
    auto& lerp = w.get<emoLerp>("Face");
    // One frame already ran: it painted CL[0] and stepped t to 0.025.
    EXPECT_EQ(face.drawnMaterial()->color, glm::vec4(1, 1, 1, 1));
    // Counts frames until the direction flag flips. The cap of 100 turns a flag that does not flip
    // into a failed expectation instead of an endless loop.
    auto framesUntilTurn = [&](bool to) {
        int n = 0;
        for (; lerp.change != to && n < 100; ++n)
            w.frames(1);
        return n;
    };
    // Steps of 0.025 add up in floats and t overshoots the end a little: 40 to 42 frames a way.
    const int up = 1 + framesUntilTurn(true);
    // Only green is compared: it is 1 in CL[0] and 0 in CL[1]. The tolerance covers about two
    // steps of 0.025.
    EXPECT_NEAR(face.drawnMaterial()->color.g, 0, 0.06f) << "red at the top";
    const int down = framesUntilTurn(false);
    EXPECT_TRUE(up >= 40 && up <= 42) << "up to CL[1] in " << up;
    EXPECT_TRUE(down >= 40 && down <= 42) << "and back in " << down;
    EXPECT_NEAR(face.drawnMaterial()->color.g, 1, 0.06f) << "white again";
}

TEST(AngerMeter, TheDependentPanelShowsWhileTheComponentIsEnabled) {
    CharacterWorld w(R"({"name": "Panel", "active": false},
                        {"name": "Dep", "components": [{"type": "dependencyEffect", "panelUI": "Panel"}]})");
    // The panel is inactive in the scene, so the enabled component has shown it on start.
    EXPECT_TRUE(w.obj("Panel").activeSelf());
    // Only the component is switched off, its object stays active; that alone must hide the panel.
    w.get<dependencyEffect>("Dep").setEnabled(false);
    EXPECT_FALSE(w.obj("Panel").activeSelf());
    w.obj("Dep").setActive(true);
    w.get<dependencyEffect>("Dep").setEnabled(true);
    EXPECT_TRUE(w.obj("Panel").activeSelf());
}
