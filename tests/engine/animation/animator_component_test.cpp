// The Animator component in a running runtime: parameters and transitions, state behaviours,
// animation events, playing by name, enabling and speed.

#include "animation_world.h"

#include <gmock/gmock.h>

using namespace engine;
using engine::fixtures::AnimationWorld;
using engine::fixtures::Probe;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Idle moves x by 1 per second and jump moves y by 4 per second, so the coordinates tell which
// state ran and for how long. Of the four events in jump, the second names an operation nobody has
// and the third one that throws; they show whether the fourth still arrives. The walk state has no
// clip. Exit time 1 means one full pass of the clip, 0.5 s for jump.
const char* kGiant = R"({
  "name": "giant",
  "parameters": [{"name": "jump", "type": "trigger"}, {"name": "walk", "type": "bool"}],
  "clips": [
    {"name": "idle", "length": 1, "loop": true,
     "curves": [{"property": "position.x", "keys": [[0, 0], [1, 1]]}]},
    {"name": "jump", "length": 0.5,
     "curves": [{"property": "position.y", "keys": [[0, 0], [0.5, 2]]}],
     "events": [{"time": 0.2, "function": "Probe.hit", "int": 3},
                {"time": 0.22, "function": "nothing"},
                {"time": 0.25, "function": "Probe.fail"},
                {"time": 0.3, "function": "say", "string": "up"}]}
  ],
  "layers": [{"name": "Base Layer", "default": "idle",
    "states": [{"name": "idle", "clip": "idle"}, {"name": "jump", "clip": "jump"}, {"name": "walk"}],
    "transitions": [
      {"from": "idle", "to": "jump", "conditions": [{"parameter": "jump"}]},
      {"from": "jump", "to": "idle", "exitTime": 1},
      {"from": "idle", "to": "walk", "conditions": [{"parameter": "walk"}]},
      {"from": "walk", "to": "idle", "conditions": [{"parameter": "walk", "op": "false"}]}]}]
})";

// The runtime creates the behaviour objects, so tests have no handle on them and read this shared
// list instead. It outlives each test, which is why the fixture clears it first.
std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

/// Writes "<object>:<tag>:enter|exit" for each call it hears.
struct JournalBehaviour : AnimatorStateBehaviour {
    std::string tag;
    void onStateEnter(AnimatorInstance&, const StateInfo&, int) override {
        journal().push_back(object().name() + ":" + tag + ":enter");
    }
    void onStateExit(AnimatorInstance&, const StateInfo&, int) override {
        journal().push_back(object().name() + ":" + tag + ":exit");
    }
};

/// Sets a bool on its own Animator when its state is entered (what app behaviours do).
struct SetsWalk : AnimatorStateBehaviour {
    void onStateEnter(AnimatorInstance&, const StateInfo&, int) override { animator().setBool("walk", true); }
};

// Holds the controller for SwapsController, which is created by name and cannot be handed it
// directly.
ControllerPtr& swapTarget() {
    static ControllerPtr c;
    return c;
}

/// Hands its animator another controller from inside the update and uses it at once.
struct SwapsController : AnimatorStateBehaviour {
    // The order matters: the bool is set after the assignment, so it has to land in the new
    // controller's parameters. The controller being replaced in the swap test has no walk at all.
    void onStateEnter(AnimatorInstance&, const StateInfo&, int) override {
        animator().controller = swapTarget();
        animator().setBool("walk", true);
    }
};

struct AnimatorComponent : AnimationWorld {
    AnimatorComponent() {
        journal().clear();
        registerStateBehaviour<JournalBehaviour>("journal", rt).field("tag", &JournalBehaviour::tag);
        registerStateBehaviour<SetsWalk>("setsWalk", rt);
        registerStateBehaviour<SwapsController>("swapsController", rt);
    }
    // The static would otherwise keep the controller alive after the test and offer it to the next
    // one.
    ~AnimatorComponent() override { swapTarget().reset(); }
};

TEST_F(AnimatorComponent, TransitionsByTriggerAndByBool) {
    Animator& a = animated("Giant", kGiant);
    rt.frame();
    EXPECT_TRUE(a.isName("Base Layer.idle"));
    EXPECT_EQ(a.fullPathHash(), hashOf("Base Layer.idle"));

    a.setTrigger("jump");
    EXPECT_TRUE(a.isTriggerSet("jump"));
    rt.frame();
    EXPECT_TRUE(a.isName("Base Layer.jump"));
    EXPECT_EQ(a.fullPathHash(), hashOf("Base Layer.jump"));
    EXPECT_EQ(a.shortNameHash(), hashOf("jump"));
    EXPECT_FALSE(a.isTriggerSet("jump")) << "taking the transition consumes the trigger";
    // Jump's exit time falls after 0.5 s, five frames of 0.1 s, so six frames are enough to be
    // back in idle.
    rt.frames(6);
    EXPECT_TRUE(a.isName("Base Layer.idle")) << "the one-shot jump returns at its exit time";

    a.setBool("walk", true);
    EXPECT_TRUE(a.getBool("walk"));
    rt.frame();
    EXPECT_TRUE(a.isName("Base Layer.walk"));
    a.setBool(hashOf("walk"), false);
    rt.frame();
    EXPECT_TRUE(a.isName("Base Layer.idle"));
    EXPECT_FALSE(a.isName("Base Layer.walk"));
}

TEST_F(AnimatorComponent, ParametersTheControllerLacksAreLoggedOnceAndIgnored) {
    Animator& a = animated("Giant", kGiant);
    a.setBool("run", true);
    a.setBool("run", true);
    a.setFloat("walk", 2); // wrong type
    EXPECT_FALSE(a.getBool("run"));
    EXPECT_FALSE(a.getBool("walk"));
    auto lines = log.lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("'run'") != std::string::npos; }),
              1);
    rt.frame();
    EXPECT_TRUE(a.isName("Base Layer.idle"));

    // An animator with no controller accepts these calls without failing: no state name matches,
    // the hash is 0 and play returns false.
    Animator& none = rt.scene().createObject("Empty").addComponent<Animator>();
    none.setTrigger("jump");
    rt.frame();
    EXPECT_FALSE(none.isName("Base Layer.idle"));
    EXPECT_EQ(none.fullPathHash(), 0);
    EXPECT_FALSE(none.play("jump"));
}

TEST_F(AnimatorComponent, StateBehavioursHearEnterAndExitInOrder) {
    Animator& a = animated("Giant", R"({
      "name": "behaving",
      "parameters": [{"name": "jump", "type": "trigger"}, {"name": "walk", "type": "bool"}],
      "layers": [{"name": "Base Layer",
        "states": [
          {"name": "idle", "behaviours": [{"type": "journal", "fields": {"tag": "idleA"}},
                                          {"type": "journal", "fields": {"tag": "idleB"}}]},
          {"name": "jump", "loop": false,
           "behaviours": [{"type": "journal", "fields": {"tag": "jump"}}, "setsWalk"]},
          {"name": "walk", "behaviours": [{"type": "journal", "fields": {"tag": "walk"}}]}],
        "transitions": [
          {"from": "idle", "to": "jump", "conditions": [{"parameter": "jump"}]},
          {"from": "jump", "to": "walk", "exitTime": 0.25}]}]
    })");
    Animator& other = rt.scene().createObject("Twin").addComponent<Animator>();
    // Both animators share one controller but keep their own parameters and current state, which
    // the later checks on the twin rely on.
    other.controller = a.controller;

    rt.frame();
    // Within a state the behaviours run in the order the file lists them, and one animator
    // finishes before the other starts.
    EXPECT_THAT(journal(), ElementsAre("Giant:idleA:enter", "Giant:idleB:enter", "Twin:idleA:enter",
                                       "Twin:idleB:enter"));
    journal().clear();
    a.setTrigger("jump");
    rt.frame();
    // All behaviours of the old state hear the exit before the new state's hear the enter. The
    // twin is silent, as its own trigger was not set.
    EXPECT_THAT(journal(), ElementsAre("Giant:idleA:exit", "Giant:idleB:exit", "Giant:jump:enter"));
    EXPECT_TRUE(a.getBool("walk")) << "the behaviour set the bool on its own animator";
    EXPECT_FALSE(other.getBool("walk"));
    journal().clear();
    rt.frames(3);
    EXPECT_THAT(journal(), ElementsAre("Giant:jump:exit", "Giant:walk:enter"));
    EXPECT_TRUE(a.isName("Base Layer.walk"));
}

TEST_F(AnimatorComponent, ABehaviourMaySwapTheControllerInTheMiddleOfAnUpdate) {
    // Must be set before the first frame, since that is when the start state is entered and the
    // swap happens.
    swapTarget() = controller(kGiant);
    Animator& a = animated("Giant", R"({
      "name": "swapper",
      "layers": [{"name": "Base Layer", "states": [{"name": "start", "behaviours": ["swapsController"]}]}]
    })");
    rt.frame();
    EXPECT_EQ(a.controller, swapTarget());
    EXPECT_TRUE(a.getBool("walk")) << "set on the new controller";
    // The new controller begins in idle with walk already true, so its idle to walk transition is
    // taken in this one step.
    rt.frame();
    EXPECT_TRUE(a.isName("Base Layer.walk"));
}

TEST_F(AnimatorComponent, AnimationEventsCallOperationsOnTheObject) {
    Animator& a = animated("Giant", kGiant);
    Probe& probe = a.object().addComponent<Probe>();
    rt.frame();
    a.setTrigger("jump");
    // The event times 0.2 to 0.3 s all fall within five frames. An event may name the component,
    // as in Probe.hit, or only the operation, as in say; its int or string becomes the argument.
    rt.frames(5);
    EXPECT_THAT(probe.calls, ElementsAre("hit(3)", "say(up)"))
        << "a missing or failing operation does not stop the events after it";
    EXPECT_TRUE(log.contains("Animator on 'Giant': animation event 'nothing': no component on 'Giant' has an "
                             "operation 'nothing' taking 0 argument(s)"));
    EXPECT_TRUE(log.contains("animation event 'Probe.fail' failed: probe refused"));
    rt.frames(4);
    EXPECT_EQ(probe.calls.size(), 2u) << "a one-shot state reports its events once";
}

TEST_F(AnimatorComponent, PlaySwitchesStatesByNameOrHash) {
    Animator& a = animated("Giant", R"({
      "name": "player",
      "parameters": [{"name": "walk", "type": "bool"}],
      "layers": [{"name": "Base Layer",
        "states": [{"name": "idle", "behaviours": [{"type": "journal", "fields": {"tag": "idle"}}]},
                   {"name": "jump"},
                   {"name": "walk", "behaviours": [{"type": "journal", "fields": {"tag": "walk"}}]}],
        "transitions": [{"from": "walk", "to": "idle", "conditions": [{"parameter": "walk", "op": "false"}]}]}]
    })");
    EXPECT_TRUE(a.play("walk")) << "before the first frame";
    EXPECT_TRUE(a.isName("Base Layer.walk"));
    EXPECT_THAT(journal(), ElementsAre("Giant:walk:enter")) << "only the played state is entered";
    // The walk parameter starts false, which satisfies the way back to idle, so one frame leaves
    // the played state again.
    rt.frame();
    EXPECT_THAT(journal(), ElementsAre("Giant:walk:enter", "Giant:walk:exit", "Giant:idle:enter"));

    EXPECT_TRUE(a.play("Base Layer.jump"));
    EXPECT_TRUE(a.isName("jump"));
    EXPECT_TRUE(a.play(hashOf("Base Layer.idle"), 0));
    EXPECT_TRUE(a.isName("Base Layer.idle"));
    EXPECT_FALSE(a.play("flybaloon"));
    EXPECT_TRUE(a.isName("Base Layer.idle"));
    EXPECT_TRUE(log.contains("flybaloon"));

    // The operation content and scripts call by name.
    callOperation(a.object(), "Animator.play", {Value(std::string("jump"))});
    EXPECT_TRUE(a.isName("Base Layer.jump"));
    callOperation(a.object(), "Animator.setBool", {Value(std::string("walk")), Value(true)});
    EXPECT_TRUE(a.getBool("walk"));
}

TEST_F(AnimatorComponent, ADisabledAnimatorDoesNothingAndStartsOverWhenEnabled) {
    struct Case {
        const char* how;
        bool keepState;
        bool viaObject;
        const char* stateAfter;
    } cases[] = {
        {"component disabled", false, false, "Base Layer.idle"},
        {"object hidden", false, true, "Base Layer.idle"},
        {"component disabled, state kept", true, false, "Base Layer.jump"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Animator& a = animated(c.how, kGiant);
        a.keepStateOnDisable = c.keepState;
        Probe& probe = a.object().addComponent<Probe>();
        Transform& t = a.object().transform();
        rt.frame();
        // The argument is the wanted state, so off(false) switches off and off(true) switches back
        // on.
        auto off = [&](bool on) { c.viaObject ? a.object().setActive(on) : a.setEnabled(on); };
        off(false);
        // A position that no curve in kGiant reaches; if the animator still ran, idle would
        // overwrite x.
        t.setLocalPosition({7, 7, 7});
        a.setTrigger("jump");
        rt.frames(5);
        EXPECT_EQ(t.localPosition(), glm::vec3(7, 7, 7));
        EXPECT_TRUE(probe.calls.empty());
        EXPECT_TRUE(a.isName("Base Layer.idle"));
        EXPECT_TRUE(a.isTriggerSet("jump")) << "nothing consumed it";

        off(true);
        rt.frame();
        // The trigger was set while the animator was off. With the state kept it is still there
        // and leads to jump at once; otherwise the animator starts over and ends the frame in
        // idle.
        EXPECT_TRUE(a.isName(c.stateAfter));
        EXPECT_NE(t.localPosition(), glm::vec3(7, 7, 7)) << "animating again";
        rt.destroy(a.object());
        rt.frame();
    }
}

TEST_F(AnimatorComponent, TimeStepsFollowSpeedAndTheClock) {
    struct Case {
        // x is two frames of 0.1 s times speed times time scale, as idle moves 1 unit per second.
        // Speed 2 gives 0.4; speed 0.5 under time scale 2 gives 0.2, the same as 1 and 1.
        float speed, timeScale, x;
    } cases[] = {{1, 1, 0.2f}, {2, 1, 0.4f}, {0, 1, 0}, {1, 0.5f, 0.1f}, {0.5f, 2, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", time scale " << c.timeScale);
        rt.clock().setTimeScale(c.timeScale);
        Animator& a = animated("Giant", kGiant);
        a.speed = c.speed;
        rt.frames(2);
        EXPECT_NEAR(a.object().transform().localPosition().x, c.x, 1e-5);
        rt.destroy(a.object());
        rt.frame();
    }
}

TEST_F(AnimatorComponent, CopiesOfAnObjectAnimateThemselves) {
    Animator& original = animated("Giant", kGiant);
    rt.frame();
    SceneObject& copy = rt.instantiate(original.object());
    Animator* copied = copy.getComponent<Animator>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->controller, original.controller);
    copied->setTrigger("jump");
    rt.frames(3);
    EXPECT_TRUE(copied->isName("Base Layer.jump"));
    EXPECT_TRUE(original.isName("Base Layer.idle"));
    // Jump climbs 4 units per second, so anything above 0.5 needs more than 0.125 s of it. The
    // original stays at exactly 0, because idle animates only x.
    EXPECT_GT(copy.transform().localPosition().y, 0.5f);
    EXPECT_EQ(original.object().transform().localPosition().y, 0.0f);
}

/// What content does from inside the animation step: record the frame order, hide the animated
/// object, hand the animator another controller.
struct StepWitness : Component {
    // Belongs to the test and must be set before the first frame, as note() does not check for
    // null.
    std::vector<std::string>* seen = nullptr;
    ControllerPtr next;
    void note(const char* when) {
        seen->push_back(std::string(when) + " x=" + std::to_string(object().transform().localPosition().x));
    }
    void onFrame() override { note("frame"); }
    void onLateFrame() override { note("late"); }
    void event() { note("event"); }
    void hide() { object().setActive(false); }
    // Needs an Animator on the same object. Called from an event, it replaces the controller while
    // that animator is still working through its events.
    void swap() { getComponent<Animator>()->controller = next; }
};

// Three events share the time 0.15, which the second frame crosses on its way from 0.1 to 0.2. The
// %s marks the operation of the middle one; whether the third is heard shows what the middle one
// did to the step.
const char* kStepper = R"({
  "name": "stepper",
  "clips": [{"name": "go", "length": 1, "loop": true,
             "curves": [{"property": "position.x", "keys": [[0, 0], [1, 1]]}],
             "events": [{"time": 0.15, "function": "event"}, {"time": 0.15, "function": "%s"},
                        {"time": 0.15, "function": "event"}]}],
  "layers": [{"name": "Base Layer", "states": [{"name": "go", "clip": "go"}]}]
})";

// A plain text replacement of the two characters %s, not a printf format. action must name an
// operation registered for StepWitness, or the event would only be logged as missing.
std::string stepper(const char* action) {
    std::string json = kStepper;
    return json.replace(json.find("%s"), 2, action);
}

TEST_F(AnimatorComponent, AnimationRunsBetweenTheFrameTickAndTheLateTick) {
    rt.types()
        .type<StepWitness>("StepWitness")
        .operation("event", &StepWitness::event)
        .operation("hide", &StepWitness::hide)
        .operation("swap", &StepWitness::swap);
    std::vector<std::string> seen;
    Animator& a = animated("Stepper", stepper("event").c_str());
    a.object().addComponent<StepWitness>().seen = &seen;
    rt.frames(2);
    // The frame tick sees x from the step before. Then the pose is written, so events already read
    // 0.2, and the late tick sees the same.
    EXPECT_THAT(seen,
                ElementsAre("frame x=0.000000", "late x=0.100000", "frame x=0.100000", "event x=0.200000",
                            "event x=0.200000", "event x=0.200000", "late x=0.200000"));
}

TEST_F(AnimatorComponent, EventsAfterOneThatHidesTheObjectOrSwapsTheControllerAreDropped) {
    rt.types()
        .type<StepWitness>("StepWitness")
        .operation("event", &StepWitness::event)
        .operation("hide", &StepWitness::hide)
        .operation("swap", &StepWitness::swap);
    std::vector<std::string> hid, swapped;
    Animator& hiding = animated("Hiding", stepper("hide").c_str());
    hiding.object().addComponent<StepWitness>().seen = &hid;
    Animator& swapping = animated("Swapping", stepper("swap").c_str());
    auto& witness = swapping.object().addComponent<StepWitness>();
    witness.seen = &swapped;
    witness.next = controller(kGiant);
    rt.frames(3);
    // After hide neither the third event nor the late tick of that frame is heard, and the third
    // frame is silent too.
    EXPECT_THAT(hid,
                ElementsAre("frame x=0.000000", "late x=0.100000", "frame x=0.100000", "event x=0.200000"));
    EXPECT_FALSE(hiding.object().activeSelf());
    // Here only the third event is lost. The late tick still reads the old clip's 0.2, and the
    // next step starts idle from 0, which gives x = 0.1.
    EXPECT_THAT(swapped,
                ElementsAre("frame x=0.000000", "late x=0.100000", "frame x=0.100000", "event x=0.200000",
                            "late x=0.200000", "frame x=0.200000", "late x=0.100000"));
    EXPECT_EQ(swapping.controller, witness.next);
    EXPECT_TRUE(swapping.isName("Base Layer.idle")) << "the new controller runs from the next step";
}

} // namespace
