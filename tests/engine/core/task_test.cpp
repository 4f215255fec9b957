/*
 * Checks how coroutine tasks started by a component move through frames: when each kind of wait
 * resumes and what ends a task early. Worker's coroutines append to a string log, so a comparison
 * covers the order of steps and often the frame number too. Frames advance only when a test calls
 * frame() or frames(), which makes the resume points exact.
 */
#include "recorder.h"

#include "engine/core/log.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// The fixed step of 0.1 s lets due times be counted in frames, whatever the speed of the machine.
struct Tasks : ::testing::Test {
    Runtime rt;
    void SetUp() override { rt.clock().useFixedFrameTime(0.1f); }
};

// Worker::poll awaits this through isDone(). The task sees later changes to done, so the flag must
// stay alive until the wait has ended.
struct Flag {
    bool done = false;
    bool isDone() const { return done; }
};

struct Worker : Component {
    std::vector<std::string> log;
    Flag* flag = nullptr;
    bool destroyedLocal = false;
    // Lives in sleeper's coroutine frame and reports from its destructor, so a test can tell a
    // destroyed frame from one that is merely suspended.
    struct Guard {
        bool* out;
        ~Guard() { *out = true; }
    };

    Task waits() {
        log.push_back("begin");
        co_await nextFrame();
        log.push_back("next@" + std::to_string(runtime().clock().frameCount()));
        co_await seconds(0.25);
        log.push_back("secs@" + std::to_string(runtime().clock().frameCount()));
        co_await endOfFrame();
        log.push_back("eof");
    }
    Task sleeper() {
        Guard g{&destroyedLocal};
        co_await seconds(100);
        log.push_back("woke");
    }
    Task poll() {
        co_await *flag;
        log.push_back("flag@" + std::to_string(runtime().clock().frameCount()));
    }
    Task inner() {
        log.push_back("inner");
        co_await nextFrame();
        log.push_back("inner-done");
    }
    Task outer() {
        co_await inner();
        log.push_back("outer-done");
    }
    Task failing() {
        co_await nextFrame();
        throw std::runtime_error("task broke");
    }
};

TEST_F(Tasks, WaitsResumeInTheirFrames) {
    auto& w = rt.scene().createObject("W").addComponent<Worker>();
    rt.frame(); // frame 1
    w.startTask(w.waits());
    EXPECT_EQ(w.log, (std::vector<std::string>{"begin"})) << "a task runs at once until its first wait";
    rt.frames(5);
    // next frame = 2; 0.25 s after frame 2 (t=0.1) → due at t=0.35, reached in frame 5 (t=0.4).
    EXPECT_EQ(w.log, (std::vector<std::string>{"begin", "next@2", "secs@5", "eof"}));
}

TEST_F(Tasks, EndWithTheirObjectOnDestroyAndOnDeactivation) {
    auto& o = rt.scene().createObject("W");
    auto& w = o.addComponent<Worker>();
    auto h = w.startTask(w.sleeper());
    EXPECT_TRUE(h.isRunning());
    o.setActive(false);
    EXPECT_FALSE(h.isRunning());
    EXPECT_TRUE(w.destroyedLocal) << "the coroutine frame (and its locals) is gone at once";
    o.setActive(true);
    // Cleared so that the check after destroy can't pass on the first guard's write.
    w.destroyedLocal = false;
    auto h2 = w.startTask(w.sleeper());
    rt.destroy(o);
    EXPECT_FALSE(h2.isRunning()) << "destroy ends tasks at once, not at the end of the frame";
    // Reads w after destroy(o), so the component's memory must outlast that call.
    EXPECT_TRUE(w.destroyedLocal);
    EXPECT_EQ(rt.tasks().liveCount(), 0u);
}

TEST_F(Tasks, PolledWaitCostsNoFrameWhenAlreadyDone) {
    auto& w = rt.scene().createObject("W").addComponent<Worker>();
    Flag f{true};
    w.flag = &f;
    rt.frame();
    w.startTask(w.poll());
    EXPECT_EQ(w.log, (std::vector<std::string>{"flag@1"}));
    Flag g;
    w.flag = &g;
    w.log.clear();
    w.startTask(w.poll());
    // Frames 2 and 3 find the flag unset. It is set before frame 4, where the task resumes.
    rt.frames(2);
    EXPECT_TRUE(w.log.empty());
    g.done = true;
    rt.frame();
    EXPECT_EQ(w.log, (std::vector<std::string>{"flag@4"}));
}

TEST_F(Tasks, NestedTaskResumesItsParent) {
    auto& w = rt.scene().createObject("W").addComponent<Worker>();
    w.startTask(w.outer());
    EXPECT_EQ(w.log, (std::vector<std::string>{"inner"}));
    // One frame finishes both tasks: the end of inner resumes outer at once, not a frame later.
    rt.frame();
    EXPECT_EQ(w.log, (std::vector<std::string>{"inner", "inner-done", "outer-done"}));
}

TEST_F(Tasks, ExceptionEndsTheTaskWithALogLine) {
    LogCapture log;
    auto& w = rt.scene().createObject("W").addComponent<Worker>();
    auto h = w.startTask(w.failing());
    // The throw follows nextFrame(), so it happens inside this call, which must catch it and
    // return normally.
    rt.frame();
    EXPECT_FALSE(h.isRunning());
    EXPECT_TRUE(log.contains("task broke"));
    EXPECT_EQ(rt.tasks().liveCount(), 0u);
}

TEST_F(Tasks, TimeScaleStopsScaledWaitsButNotRealOnes) {
    struct Both : Component {
        std::vector<std::string> log;
        Task scaled() {
            co_await seconds(0.2);
            log.push_back("scaled");
        }
        Task real() {
            co_await realSeconds(0.2);
            log.push_back("real");
        }
    };
    auto& b = rt.scene().createObject("B").addComponent<Both>();
    rt.clock().setTimeScale(0);
    b.startTask(b.scaled());
    b.startTask(b.real());
    // Real time passes 0.2 s within these frames, while a scale of 0 holds scaled time still. The
    // three later frames at scale 1 then cover the scaled wait.
    rt.frames(5);
    EXPECT_EQ(b.log, (std::vector<std::string>{"real"}));
    rt.clock().setTimeScale(1);
    rt.frames(3);
    EXPECT_EQ(b.log, (std::vector<std::string>{"real", "scaled"}));
}

TEST_F(Tasks, CantStartOnInactiveObject) {
    LogCapture log;
    auto& o = rt.scene().createObject("W");
    auto& w = o.addComponent<Worker>();
    o.setActive(false);
    // waits() only creates the task. Its body would begin in startTask, so a refused start doesn't
    // even log "begin".
    auto h = w.startTask(w.waits());
    EXPECT_FALSE(h.isRunning());
    EXPECT_TRUE(w.log.empty());
    EXPECT_TRUE(log.contains("not active"));
}

} // namespace
