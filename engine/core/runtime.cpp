/*
 * Brings a runtime up with two live scenes, drives each frame through its phases and takes
 * everything down in a fixed order. The phases share the subsystem list, the task scheduler and
 * the fixed-step accumulator. Work that would disturb a running frame is parked in pending
 * members, which afterFrame() handles once inFrame_ is false again. Teardown runs from objects to
 * teardown callbacks to subsystems to services, so each stage can still use the later ones.
 */
#include "engine/core/runtime.h"

#include "engine/core/log.h"
#include "engine/core/scene_loader.h"
#include "engine/core/type_registry.h"

#include <stdexcept>

namespace engine {

namespace {
Runtime* gCurrent = nullptr;
} // namespace

Runtime::Runtime() : types_(std::make_unique<TypeRegistry>()) {
    // Set before the scenes are built, so code reached while they come up can already call
    // current(). A later runtime takes over the pointer.
    gCurrent = this;
    persistent_ = std::make_unique<Scene>(*this, "persistent");
    persistent_->goLive();
    scene_ = std::make_unique<Scene>(*this, "empty");
    scene_->goLive();
}

Runtime::~Runtime() {
    tearingDown_ = true;
    for (Scene* s : {scene_.get(), persistent_.get()}) {
        if (!s) continue;
        // rootObjects() returns a copy of the list, so destroying objects does not disturb this
        // loop.
        for (SceneObject* o : s->rootObjects())
            destroyNow(*o);
    }
    scene_.reset();
    persistent_.reset();
    for (auto& fn : teardown_)
        fn();
    pendingSubsystems_.clear();
    subsystems_.clear();
    services_.clear();
    // Left alone if a newer runtime has become the current one.
    if (gCurrent == this) gCurrent = nullptr;
}

Runtime& Runtime::current() {
    if (!gCurrent) throw std::logic_error("no runtime is running");
    return *gCurrent;
}

Runtime* Runtime::currentOrNull() {
    return gCurrent;
}

Subsystem& Runtime::addSubsystem(std::unique_ptr<Subsystem> s) {
    Subsystem& ref = *s;
    // The frame walks subsystems_; one added meanwhile waits until the frame is over.
    (inFrame_ ? pendingSubsystems_ : subsystems_).push_back(std::move(s));
    return ref;
}

// --- the frame ---

void Runtime::frame() {
    inFrame_ = true;
    beginFrame();
    runStarts();
    runFixedSteps();
    tick();
    draw();
    endFrame();
    inFrame_ = false;
    afterFrame();
}

void Runtime::beginFrame() {
    clock_.beginFrame();
    input_.beginFrame();
    for (auto& s : subsystems_)
        s->beginFrame(*this);
}

void Runtime::runFixedSteps() {
    const double fdt = clock_.fixedDeltaTime();
    fixedAccumulator_ += clock_.deltaTime();
    // With a 0.02 s step, a 0.05 s frame runs two steps and carries 0.01 s over. The small
    // tolerance lets a sum that rounding left just under a full step still count as one.
    for (int steps = 0; fixedAccumulator_ + 1e-6 >= fdt && steps < kMaxFixedSteps; ++steps) {
        runList(kFixed, &Component::onFixedStep, "onFixedStep");
        for (auto& s : subsystems_)
            s->fixedStep(*this, static_cast<float>(fdt));
        // A separate loop, so every subsystem has finished its step before the first one handles
        // the results.
        for (auto& s : subsystems_)
            s->afterFixedStep(*this);
        tasks_.runFixedStep();
        fixedAccumulator_ -= fdt;
    }
    // A 0.5 s frame owes 25 steps but runs 8, and the 0.34 s left is dropped instead of slowing
    // the following frames too.
    if (fixedAccumulator_ >= fdt) fixedAccumulator_ = 0; // too far behind: drop what can't be caught up
}

void Runtime::tick() {
    runList(kFrame, &Component::onFrame, "onFrame");
    tasks_.runDue();
    for (auto& s : subsystems_)
        s->animate(*this);
    runList(kLate, &Component::onLateFrame, "onLateFrame");
    for (auto& s : subsystems_)
        s->lateFrame(*this);
}

void Runtime::draw() {
    for (auto& s : subsystems_)
        s->render(*this);
    bool guiRun = false;
    for (auto& s : subsystems_)
        guiRun = s->gui(*this) || guiRun;
    if (!guiRun) guiPass();
}

void Runtime::endFrame() {
    tasks_.runEndOfFrame();
    for (auto& s : subsystems_)
        s->endFrame(*this);
    // Last, so end-of-frame tasks and subsystems still find the objects marked during this frame.
    processDestroyed();
}

void Runtime::afterFrame() {
    for (auto& s : pendingSubsystems_)
        subsystems_.push_back(std::move(s));
    pendingSubsystems_.clear();
    // Background loads come before the requested scene, so if both are ready in one frame the
    // requested scene ends up active.
    if (!backgroundLoads_.empty()) finishBackgroundLoads();
    if (!pendingScene_.empty()) {
        // The request is taken out before loading, so a failing scene is not retried every frame
        // and a loadScene() call made by the new scene's hooks is kept for the next frame.
        std::string next = std::move(pendingScene_);
        pendingScene_.clear();
        try {
            loadSceneNow(next);
        } catch (const SceneLoadError& e) {
            Log::write(e.what());
        }
    }
}

} // namespace engine
