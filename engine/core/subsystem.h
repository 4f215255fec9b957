#pragma once
// Subsystem: a piece of the runtime that takes part in the frame (web requests, physics, audio,
// rendering, UI, tracking). The runtime calls each hook at its place in the frame order.

namespace engine {

class Runtime;

class Subsystem {
  public:
    virtual ~Subsystem() = default;
    /// After input, before anything else: deliver what arrived (requests, tracking results, UI events).
    virtual void beginFrame(Runtime&) {}
    /// One fixed step of dt seconds (physics), after the components' onFixedStep.
    virtual void fixedStep(Runtime&, float /*dt*/) {}
    /// After each fixed step: trigger and collision callbacks.
    virtual void afterFixedStep(Runtime&) {}
    /// After the frame tick and the tasks, before onLateFrame (animation).
    virtual void animate(Runtime&) {}
    /// After onLateFrame (audio mixing, listeners following cameras).
    virtual void lateFrame(Runtime&) {}
    /// Rendering of the scene and the UI.
    virtual void render(Runtime&) {}
    /// The immediate-mode GUI: drives the runtime's GUI passes. Return true if it ran them.
    virtual bool gui(Runtime&) { return false; }
    /// End of the frame, after end-of-frame tasks (screen read-back, recording).
    virtual void endFrame(Runtime&) {}
};

} // namespace engine
