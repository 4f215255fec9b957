// The order of one frame as a recorded sequence: component hooks, subsystem hooks and the three
// task passes, through an ordinary frame, a frame too short for a fixed step, and a slow frame
// that owes more fixed steps than the cap of eight.

#include "recorder.h"

#include "engine/core/subsystem.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::journal;
using testing_support::Recorder;

namespace {

using Seq = std::vector<std::string>;

struct PhaseRecorder : Subsystem {
    static void note(const char* what) { journal().push_back(std::string("sys:") + what); }
    void beginFrame(Runtime&) override { note("begin"); }
    void fixedStep(Runtime&, float) override { note("fixed"); }
    void afterFixedStep(Runtime&) override { note("after-fixed"); }
    void animate(Runtime&) override { note("animate"); }
    void lateFrame(Runtime&) override { note("late"); }
    void render(Runtime&) override { note("render"); }
    void endFrame(Runtime&) override { note("end"); }
};

Task noteAfter(WaitPhase (*wait)(), const char* what) {
    for (;;) {
        co_await wait();
        journal().push_back(what);
    }
}

struct FrameOrder : ::testing::Test {
    Runtime rt;
    void SetUp() override {
        journal().clear();
        rt.addSubsystem(std::make_unique<PhaseRecorder>());
        rt.scene().createObject("A").addComponent<Recorder>();
        rt.tasks().start(noteAfter(fixedStep, "task:fixed"), nullptr);
        rt.tasks().start(noteAfter(nextFrame, "task:due"), nullptr);
        rt.tasks().start(noteAfter(endOfFrame, "task:end-of-frame"), nullptr);
        journal().clear();
    }
    Seq frame(float dt) {
        rt.clock().useFixedFrameTime(dt);
        journal().clear();
        rt.frame();
        return journal();
    }
};

/// A frame with n fixed steps, as it should run (`start` on the component's first frame).
Seq expectedFrame(int fixedSteps, bool first = false) {
    Seq s{"sys:begin"};
    if (first) s.push_back("A:start");
    for (int i = 0; i < fixedSteps; ++i)
        s.insert(s.end(), {"A:fixed", "sys:fixed", "sys:after-fixed", "task:fixed"});
    s.insert(s.end(), {"A:frame", "task:due", "sys:animate", "A:late", "sys:late", "sys:render", "A:gui",
                       "task:end-of-frame", "sys:end"});
    return s;
}

TEST_F(FrameOrder, HooksSubsystemsAndTasksThroughShortOrdinaryAndSlowFrames) {
    // The fixed step is 0.02 s: a frame of 0.01 s owes none, the next one.
    EXPECT_EQ(frame(0.01f), expectedFrame(0, true));
    EXPECT_EQ(frame(0.01f), expectedFrame(1));
    EXPECT_EQ(frame(0.02f), expectedFrame(1));
    // A frame of 0.3 s owes fifteen steps: eight run and the rest is dropped, not carried over.
    EXPECT_EQ(frame(0.3f), expectedFrame(8));
    EXPECT_EQ(frame(0.02f), expectedFrame(1));
    // Owed time below one step is kept: 0.03 runs one and keeps 0.01, which the next 0.01 completes.
    EXPECT_EQ(frame(0.03f), expectedFrame(1));
    EXPECT_EQ(frame(0.01f), expectedFrame(1));
}

} // namespace
