/*
 * Checks when the runtime calls a component's hooks and how long objects live. Most tests build a
 * few objects with Recorder components, trigger a change or run frames, and compare the journal
 * with the exact sequence expected. Others use Ref handles, which test false once their object is
 * gone, to see when destruction takes effect. Lookup, sibling order, teardown and the Event class
 * are covered at the end.
 */
#include "recorder.h"

#include "engine/core/event.h"
#include "engine/core/log.h"

#include <gtest/gtest.h>

using namespace engine;
using testing_support::journal;
using testing_support::Recorder;

namespace {

// Gives each test a new Runtime. The journal is shared by the whole process, so it is emptied
// first, or entries from an earlier test would appear in this one.
struct Lifecycle : ::testing::Test {
    Runtime rt;
    void SetUp() override {
        journal().clear();
        // A frame as long as the 0.02 s fixed step, so the sequences below contain one "fixed" per
        // frame.
        rt.clock().useFixedFrameTime(0.02f);
        testing_support::registerRecorder(rt.types());
    }
    // Returns the entries made since the last call and empties the journal, so each comparison
    // covers just the step before it. A bare call throws away the setup's entries.
    std::vector<std::string> take() {
        auto j = journal();
        journal().clear();
        return j;
    }
};

using Seq = std::vector<std::string>;

// Create and enable run inside addComponent, but start waits for the first frame. A destroyed
// object still goes through one full frame before its disable and destroy calls.
TEST_F(Lifecycle, FrameOrderOfOneComponent) {
    auto& o = rt.scene().createObject("A");
    o.addComponent<Recorder>();
    EXPECT_EQ(take(), (Seq{"A:create", "A:enable"}));
    rt.frame();
    EXPECT_EQ(take(), (Seq{"A:start", "A:fixed", "A:frame", "A:late", "A:gui"}));
    rt.frame();
    EXPECT_EQ(take(), (Seq{"A:fixed", "A:frame", "A:late", "A:gui"}));
    rt.destroy(o);
    EXPECT_TRUE(take().empty()) << "destroy waits for the end of the frame";
    rt.frame();
    EXPECT_EQ(take(), (Seq{"A:fixed", "A:frame", "A:late", "A:gui", "A:disable", "A:destroy"}));
}

// A component runs only while it is enabled and its object and parent are active. The steps depend
// on each other: each starts from the state the previous one left, so their order cannot change.
TEST_F(Lifecycle, ActivationTable) {
    auto& parent = rt.scene().createObject("P");
    auto& child = rt.scene().createObject("C", &parent);
    // Done before the component is added, so that even onCreate is held back until the parent
    // becomes active.
    parent.setActive(false);
    auto& rec = child.addComponent<Recorder>();
    struct Step {
        std::function<void()> act;
        Seq expected;
    } steps[] = {
        {[] {}, {}},                                                 // inactive parent: nothing runs
        {[&] { parent.setActive(true); }, {"C:create", "C:enable"}}, // first activation creates
        {[&] { rec.setEnabled(false); }, {"C:disable"}},
        {[&] { parent.setActive(false); }, {}},          // already disabled
        {[&] { rec.setEnabled(true); }, {}},             // enabled, but object inactive
        {[&] { parent.setActive(true); }, {"C:enable"}}, // created only once
        {[&] { child.setActive(false); }, {"C:disable"}},
        {[&] { child.setActive(false); }, {}},
    };
    int i = 0;
    for (auto& s : steps) {
        s.act();
        EXPECT_EQ(take(), s.expected) << "step " << i;
        ++i;
    }
}

TEST_F(Lifecycle, StartRunsOnceBeforeFirstTickEvenWhenEnabledLate) {
    auto& o = rt.scene().createObject("A");
    auto& r = o.addComponent<Recorder>();
    r.setEnabled(false);
    // Drops the create, enable and disable calls made while setting up.
    take();
    rt.frame();
    EXPECT_EQ(take(), Seq{}) << "disabled: no start, no ticks";
    r.setEnabled(true);
    rt.frame();
    // Enable comes from setEnabled itself, before the frame; start follows in the frame, ahead of
    // the first fixed step.
    EXPECT_EQ(take(), (Seq{"A:enable", "A:start", "A:fixed", "A:frame", "A:late", "A:gui"}));
}

TEST_F(Lifecycle, ExceptionInOneComponentIsLoggedAndFrameGoesOn) {
    struct Thrower : Component {
        void onFrame() override { throw std::runtime_error("boom"); }
    };
    // Has to exist before the frame runs, since the checks read what is logged while it is alive.
    LogCapture log;
    rt.scene().createObject("Bad").addComponent<Thrower>();
    rt.scene().createObject("A").addComponent<Recorder>();
    take();
    rt.frame();
    EXPECT_TRUE(log.contains("boom"));
    // The log must name the object too, so that a failing component can be found.
    EXPECT_TRUE(log.contains("'Bad'"));
    auto j = take();
    EXPECT_NE(std::find(j.begin(), j.end(), "A:frame"), j.end());
}

// Destroying only marks the object; handles to the object, its component and its transform stay
// valid until the frame ends, then all three turn false.
TEST_F(Lifecycle, HandlesTestFalseOnceTheObjectHasLeft) {
    auto& o = rt.scene().createObject("A");
    auto& r = o.addComponent<Recorder>();
    Ref<SceneObject> ho(o);
    Ref<Recorder> hr(r);
    Ref<Transform> ht(o.transform());
    rt.destroy(o);
    EXPECT_TRUE(ho) << "still there until the end of the frame";
    EXPECT_TRUE(ho->isBeingDestroyed());
    EXPECT_EQ(rt.find("A"), nullptr) << "an object being destroyed is not found";
    rt.frame();
    EXPECT_FALSE(ho);
    EXPECT_FALSE(hr);
    EXPECT_FALSE(ht);
    EXPECT_EQ(ho.get(), nullptr);
}

// During the frame pass, Killer destroys every root object, itself included, and then adds a new
// one. Since Killer is gone after the first frame, the second frame spawns nothing more and one
// object is left.
TEST_F(Lifecycle, DestroyingDuringAPassIsSafe) {
    struct Killer : Component {
        void onFrame() override {
            for (auto* o : runtime().scene().rootObjects())
                runtime().destroy(*o);
            runtime().scene().createObject("Spawned").addComponent<Recorder>();
        }
    };
    for (int i = 0; i < 5; ++i)
        rt.scene().createObject("R" + std::to_string(i)).addComponent<Recorder>();
    rt.scene().createObject("K").addComponent<Killer>();
    rt.frames(2);
    ASSERT_EQ(rt.scene().rootObjects().size(), 1u);
    EXPECT_EQ(rt.scene().rootObjects()[0]->name(), "Spawned");
}

// At 0.02 s a frame, four frames make 0.08 s and six make 0.12 s. The fifth, at about 0.1 s, is
// not checked because rounding could put it on either side.
TEST_F(Lifecycle, DelayedDestroyUsesScaledTime) {
    auto& o = rt.scene().createObject("A");
    Ref<SceneObject> h(o);
    rt.destroy(o, 0.1f);
    rt.frames(4);
    EXPECT_TRUE(h);
    rt.frames(2);
    EXPECT_FALSE(h);
}

TEST_F(Lifecycle, InstantiateCopiesFieldsAndRemapsInnerReferences) {
    auto& tmpl = rt.scene().templates();
    auto& t = rt.scene().createObject("Outside");
    // Build a template: Tpl { Recorder(target -> Tpl/Child, counter 7) } with child "Child".
    SceneObject& tpl = rt.scene().createObject("Tpl");
    SceneObject& child = rt.scene().createObject("Child", &tpl);
    auto& rec = tpl.addComponent<Recorder>();
    rec.counter = 7;
    // The inner reference, from the template to its own child, must be redirected in a copy; the
    // one to "Outside" below must not.
    rec.target = Ref<SceneObject>(child);
    auto& outer = child.addComponent<Recorder>();
    outer.target = Ref<SceneObject>(t);
    tpl.setParent(&tmpl);
    EXPECT_FALSE(tpl.activeInScene()) << "templates never run";
    // The objects were active while being built and so wrote entries; these are dropped to leave
    // the copy's own calls.
    take();

    SceneObject& copy = rt.instantiate(tpl);
    auto* crec = copy.getComponent<Recorder>();
    ASSERT_NE(crec, nullptr);
    EXPECT_EQ(crec->counter, 7);
    ASSERT_TRUE(crec->target);
    EXPECT_EQ(crec->target.get(), copy.child(0)) << "reference inside the copy points into the copy";
    EXPECT_EQ(copy.child(0)->getComponent<Recorder>()->target.get(), &t) << "outside references stay";
    // The copy keeps the template's name, and the parent is created and enabled before its child.
    EXPECT_EQ(take(), (Seq{"Tpl:create", "Tpl:enable", "Child:create", "Child:enable"}));
}

// A bare name is found at any depth, and a path works with or without the leading slash. Runtime
// lookup skips inactive objects unless asked, whereas findChild returns them without being asked.
TEST_F(Lifecycle, FindByNameTagAndPath) {
    auto& a = rt.scene().createObject("A");
    auto& b = rt.scene().createObject("B", &a);
    b.setTag("Player");
    auto& hidden = rt.scene().createObject("Hidden", &a);
    hidden.setActive(false);
    EXPECT_EQ(rt.find("B"), &b);
    EXPECT_EQ(rt.find("A/B"), &b);
    EXPECT_EQ(rt.find("/A/B"), &b);
    EXPECT_EQ(rt.findWithTag("Player"), &b);
    EXPECT_EQ(rt.find("Hidden"), nullptr);
    EXPECT_EQ(rt.find("Hidden", true), &hidden);
    EXPECT_EQ(a.findChild("Hidden"), &hidden);
    EXPECT_EQ(rt.find("Nope"), nullptr);
}

TEST_F(Lifecycle, ComponentsBelowIncludeInactiveOnRequest) {
    auto& a = rt.scene().createObject("A");
    auto& b = rt.scene().createObject("B", &a);
    b.addComponent<Recorder>();
    b.setActive(false);
    EXPECT_EQ(a.getComponentInChildren<Recorder>(), nullptr);
    EXPECT_NE(a.getComponentInChildren<Recorder>(true), nullptr);
    EXPECT_EQ(a.getComponentsInChildren<Recorder>(true).size(), 1u);
}

TEST_F(Lifecycle, SiblingIndex) {
    auto& p = rt.scene().createObject("P");
    for (const char* n : {"a", "b", "c"})
        rt.scene().createObject(n, &p);
    // Moves "c" to the front, giving c, a, b.
    p.child(2)->setSiblingIndex(0);
    EXPECT_EQ(p.child(0)->name(), "c");
    EXPECT_EQ(p.child(1)->name(), "a");
    EXPECT_EQ(p.child(0)->siblingIndex(), 0);
    // An index past the end is taken as the last place, giving a, b, c again.
    p.child(0)->setSiblingIndex(99);
    EXPECT_EQ(p.child(2)->name(), "c");
}

// The statics outlive the inner Runtime. When it is destroyed, the handle turns false because its
// object is gone, and the flag is reset by the teardown callback.
TEST_F(Lifecycle, TeardownClearsPublishedStatics) {
    static Ref<Recorder> published;
    static bool flag = false;
    {
        Runtime inner;
        inner.onTeardown([] { flag = false; });
        published = Ref<Recorder>(inner.scene().createObject("X").addComponent<Recorder>());
        flag = true;
        EXPECT_TRUE(published);
    }
    EXPECT_FALSE(published);
    EXPECT_FALSE(flag);
}

TEST(EventTest, AddRemoveAndRemovalWhileRaising) {
    Event<int> e;
    std::vector<std::string> calls;
    Event<int>::Id second = 0;
    e.add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    // The handler removes itself while it is being called. It captures the id by reference,
    // because the id is assigned only after add returns.
    second = e.add([&](int v) {
        calls.push_back("b" + std::to_string(v));
        e.remove(second);
    });
    // Just its address is used, as the key under which the handler is added and later removed.
    int owner;
    e.add(&owner, [&](int v) { calls.push_back("c" + std::to_string(v)); });
    e.raise(1);
    e.remove(&owner);
    e.raise(2);
    // The third handler still gets value 1 although the second left during that raise; for value 2
    // only the first remains.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2"}));
    EXPECT_EQ(e.count(), 1u);
}

} // namespace
