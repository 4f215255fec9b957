#pragma once
// Component: the base of every behaviour. It lives on one scene object and the runtime calls it
// at fixed moments of the frame (see runtime.h for the order):
//   onCreate   once, the first time its object is active in a live scene (load, instantiate, activation)
//   onEnable   each time it becomes enabled and active in the scene; onDisable the reverse
//   onStart    once, before the first frame tick after it was first enabled
//   onFixedStep, onFrame, onLateFrame, onGui   while enabled and active
//   onDestroy  last, when its object leaves (only if onCreate ran)
// Hooks must be public overrides. A hook that throws is logged and the frame goes on.

#include "engine/core/object.h"
#include "engine/core/task.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace engine {

class SceneObject;
class Transform;
class Runtime;
struct TypeInfo;
class Collider;
struct Collision;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    SceneObject& object() const { return *owner_; }
    Transform& transform() const;
    const std::string& name() const;
    const std::string& tag() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    /// Enabled, and its object active in a live scene.
    bool isActiveAndEnabled() const;
    /// Where the component is in its life. One value, so no impossible mix (started but never
    /// created, destroyed and still owing onStart ...) can be stored.
    enum class Stage : std::uint8_t {
        New,            ///< onCreate has not run (its object was never active in a live scene)
        Created,        ///< onCreate ran; not enabled, and not started yet
        Enabled,        ///< onEnable ran; onStart is owed before its first tick
        Running,        ///< onEnable and onStart ran: it ticks
        Disabled,       ///< it started, then onDisable ran
        Dropped,        ///< destroyed before onCreate: it leaves without a hook
        Closing,        ///< destroyed while not enabled: onDestroy is owed
        ClosingEnabled, ///< destroyed while enabled: onDisable and onDestroy are owed
        Destroyed,      ///< onDestroy ran (or was never owed); it is leaving
    };
    Stage stage() const { return stage_; }
    /// Set by destroy(); the component leaves at the end of the frame.
    bool isBeingDestroyed() const { return stage_ >= Stage::Dropped; }

    /// The registered description of this component's type (null for unregistered types).
    const TypeInfo* typeInfo() const { return type_; }
    std::string typeName() const;

    // --- lifecycle ---
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onFixedStep() {}
    virtual void onFrame() {}
    virtual void onLateFrame() {}
    virtual void onGui() {}
    virtual void onDestroy() {}

    // --- physics (raised after the fixed step that saw the contact) ---
    virtual void onTriggerEnter(Collider&) {}
    virtual void onTriggerStay(Collider&) {}
    virtual void onTriggerExit(Collider&) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onCollisionStay(const Collision&) {}
    virtual void onCollisionExit(const Collision&) {}
    /// The primary pointer went down / up on this object's collider ("a tap on its collider").
    virtual void onPointerDown() {}
    virtual void onPointerUp() {}

    // --- tasks ---
    /// Starts a task owned by this component's object; it runs at once until its first wait.
    TaskHandle startTask(Task task);
    void stopAllTasks();

    /// Shorthands for the same calls on the object.
    template <class T> T* getComponent() const;
    Runtime& runtime() const;

    /// Which hooks a type overrides, so the frame only walks components that tick.
    enum Hook : std::uint32_t { FixedStepHook = 1, FrameHook = 2, LateFrameHook = 4, GuiHook = 8 };
    template <class T> static constexpr std::uint32_t hooksOf();

  private:
    friend class TreeAccess; // the core's builders and lifecycle (engine/core/internal/tree_access.h)
    SceneObject* owner_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    Stage stage_ = Stage::New;
    std::uint32_t hooks_ = FixedStepHook | FrameHook | LateFrameHook | GuiHook;
    int slots_[4] = {-1, -1, -1, -1};
    std::vector<std::shared_ptr<TaskState>> tasks_;
};

template <class T> constexpr std::uint32_t Component::hooksOf() {
    std::uint32_t h = 0;
    using Base = void (Component::*)();
    if constexpr (requires { &T::onFixedStep; }) {
        if constexpr (!std::is_same_v<decltype(&T::onFixedStep), Base>) h |= FixedStepHook;
    } else
        h |= FixedStepHook;
    if constexpr (requires { &T::onFrame; }) {
        if constexpr (!std::is_same_v<decltype(&T::onFrame), Base>) h |= FrameHook;
    } else
        h |= FrameHook;
    if constexpr (requires { &T::onLateFrame; }) {
        if constexpr (!std::is_same_v<decltype(&T::onLateFrame), Base>) h |= LateFrameHook;
    } else
        h |= LateFrameHook;
    if constexpr (requires { &T::onGui; }) {
        if constexpr (!std::is_same_v<decltype(&T::onGui), Base>) h |= GuiHook;
    } else
        h |= GuiHook;
    return h;
}

} // namespace engine
