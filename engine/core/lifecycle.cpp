// Lifecycle delivery: the hooks each component owes as its object comes and goes and as it is
// enabled, the start list, the tick lists of the frame, and the destroy queue emptied at its end.

#include "engine/core/runtime.h"

#include "engine/core/internal/tree_access.h"
#include "engine/core/log.h"

#include <algorithm>

namespace engine {

namespace {

// The Ref is taken by value because the coroutine outlives the call that started it. It is tested
// after the wait, as the object may have gone meanwhile.
Task destroyLater(Runtime* rt, Ref<SceneObject> target, float delay) {
    co_await seconds(delay);
    if (target) rt->destroy(*target);
}

} // namespace

void Runtime::destroy(SceneObject& object, float delaySeconds) {
    if (TreeAccess::isHiddenRoot(object) || object.isBeingDestroyed()) return;
    if (delaySeconds > 0) {
        // Nothing is marked until the delay ends, so an earlier destroy() of the same object still
        // takes effect.
        tasks_.start(destroyLater(this, Ref<SceneObject>(object), delaySeconds), nullptr);
        return;
    }
    object.visit([](SceneObject& o) {
        TreeAccess::markDestroying(o);
        for (auto& c : o.components())
            c->stopAllTasks();
    });
    destroyQueue_.emplace_back(object);
}

void Runtime::destroy(Component& component) {
    if (component.isBeingDestroyed()) return;
    using S = Component::Stage;
    const S stage = component.stage();
    // The new stage records which hooks are still owed: New becomes Dropped and gets none, Enabled
    // or Running becomes ClosingEnabled and gets onDisable and onDestroy, the rest become Closing
    // and get only onDestroy.
    TreeAccess::setStage(component, stage == S::New                              ? S::Dropped
                                    : stage == S::Enabled || stage == S::Running ? S::ClosingEnabled
                                                                                 : S::Closing);
    component.stopAllTasks();
    destroyComponents_.emplace_back(component);
}

void Runtime::destroyNow(SceneObject& o) {
    o.visit([this](SceneObject& x) {
        TreeAccess::markDestroying(x);
        // A copy of the list, since a hook may add components while the loop below runs.
        std::vector<Component*> comps;
        for (auto& c : x.components())
            comps.push_back(c.get());
        for (Component* c : comps) {
            c->stopAllTasks();
            deliverDisable(*c);
            deliverDestroy(*c);
            componentGone(*c);
        }
    });
    TreeAccess::markInactive(o);
    auto owned = TreeAccess::detach(o);
    owned.reset();
}

void Runtime::processDestroyed() {
    // A hook may destroy more things, which land in the emptied queues and are handled in another
    // round. After 8 rounds the rest stays queued for the next call.
    for (int round = 0; round < 8 && (!destroyQueue_.empty() || !destroyComponents_.empty()); ++round) {
        auto comps = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            deliverDisable(*c);
            deliverDestroy(*c);
            componentGone(*c);
            TreeAccess::remove(*c);
        }
        auto objects = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : objects)
            if (SceneObject* o = ref.get()) destroyNow(*o);
    }
}

void Runtime::deliverCreate(Component& c) {
    if (c.stage() != Component::Stage::New) return;
    // The stage changes before the hook runs, so a nested call returns at the check above and
    // onCreate is not repeated.
    TreeAccess::setStage(c, Component::Stage::Created);
    guarded(c, "onCreate", [&c] { c.onCreate(); });
}

void Runtime::deliverEnable(Component& c) {
    using S = Component::Stage;
    if ((c.stage() != S::Created && c.stage() != S::Disabled) || !c.enabled() || !c.object().activeInScene())
        return;
    // Created means onStart has not run yet: such a component becomes Enabled and ticks only after
    // runStarts(). One coming back from Disabled goes straight to Running.
    const bool owesStart = c.stage() == S::Created;
    TreeAccess::setStage(c, owesStart ? S::Enabled : S::Running);
    guarded(c, "onEnable", [&c] { c.onEnable(); });
    if (owesStart) pendingStart_.push_back(&c); // runStarts skips it if it is no longer Enabled then
    updateTicking(c);
}

void Runtime::deliverDisable(Component& c) {
    using S = Component::Stage;
    switch (c.stage()) {
    case S::Enabled:
        // Back to Created, so the next enable still owes onStart.
        TreeAccess::setStage(c, S::Created);
        break;
    case S::Running:
        TreeAccess::setStage(c, S::Disabled);
        break;
    case S::ClosingEnabled:
        TreeAccess::setStage(c, S::Closing);
        break;
    default:
        return;
    }
    guarded(c, "onDisable", [&c] { c.onDisable(); });
    updateTicking(c);
}

void Runtime::deliverDestroy(Component& c) {
    using S = Component::Stage;
    // A component that never got onCreate gets no onDestroy.
    const bool owed = c.stage() != S::New && c.stage() != S::Dropped && c.stage() != S::Destroyed;
    TreeAccess::setStage(c, S::Destroyed);
    if (owed) guarded(c, "onDestroy", [&c] { c.onDestroy(); });
}

std::uint32_t Runtime::hookOfList(int list) {
    constexpr std::uint32_t hooks[kTickLists] = {Component::FixedStepHook, Component::FrameHook,
                                                 Component::LateFrameHook, Component::GuiHook};
    return hooks[list];
}

void Runtime::updateTicking(Component& c) {
    bool tick = c.stage() == Component::Stage::Running;
    for (int k = 0; k < kTickLists; ++k) {
        if (!(TreeAccess::hooks(c) & hookOfList(k))) continue;
        int& slot = TreeAccess::tickSlot(c, k);
        if (tick && slot < 0) {
            slot = static_cast<int>(ticking_[k].size());
            ticking_[k].push_back(&c);
        } else if (!tick && slot >= 0) {
            // Leaves a hole instead of erasing: runList() may be walking this list, and the slots
            // of later components must stay right.
            ticking_[k][static_cast<std::size_t>(slot)] = nullptr;
            slot = -1;
            holes_[k] = true;
        }
    }
}

void Runtime::componentGone(Component& c) {
    // deliverDestroy() must have set the stage first, or a running component would keep its place
    // in the tick lists.
    updateTicking(c);
    std::replace(pendingStart_.begin(), pendingStart_.end(), &c, static_cast<Component*>(nullptr));
}

void Runtime::runStarts() {
    for (int round = 0; round < 16 && !pendingStart_.empty(); ++round) {
        // A component enabled by an onStart lands in the emptied member and starts in the next
        // round, up to 16 rounds per call.
        auto list = std::move(pendingStart_);
        pendingStart_.clear();
        for (Component* c : list) {
            if (!c || c->stage() != Component::Stage::Enabled) continue;
            TreeAccess::setStage(*c, Component::Stage::Running);
            guarded(*c, "onStart", [c] { c->onStart(); });
            updateTicking(*c);
        }
    }
}

void Runtime::runList(int slot, void (Component::*hook)(), const char* name) {
    auto& list = ticking_[slot];
    // By index with the size read each time, since a hook may add components and reallocate the
    // list; those added run in this same pass.
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i];
        if (!c) continue;
        try {
            (c->*hook)();
        } catch (...) {
            // Rethrows the caught exception inside guarded(), so it is handled like one from the
            // other hooks.
            guarded(*c, name, [] { throw; });
        }
    }
    if (holes_[slot]) compact(slot);
}

void Runtime::compact(int slot) {
    auto& list = ticking_[slot];
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        // The slot must follow the move: [A, null, C] becomes [A, C] and C's slot goes from 2 to
        // 1.
        TreeAccess::tickSlot(*list[i], slot) = static_cast<int>(out);
        list[out++] = list[i];
    }
    list.resize(out);
    holes_[slot] = false;
}

void Runtime::guiPass() {
    runList(kGui, &Component::onGui, "onGui");
}

void TreeAccess::deliverCreate(Runtime& rt, Component& c) {
    rt.deliverCreate(c);
}

void TreeAccess::deliverEnable(Runtime& rt, Component& c) {
    rt.deliverEnable(c);
}

void TreeAccess::deliverDisable(Runtime& rt, Component& c) {
    rt.deliverDisable(c);
}

} // namespace engine
