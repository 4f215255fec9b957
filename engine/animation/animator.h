#pragma once
// Animator: runs an animator controller on its scene object (registered as "Animator").
//
// Each frame's animation step (see animation_system.h) advances the controller by the frame's
// scaled time × `speed`, applies the sampled values to the objects the clips name (paths relative
// to this object; see animation_bindings.h) and calls each animation event's operation on this
// object (see animation_events.h). State behaviours named by the controller are made from the
// runtime's registry (state_behaviour_registry.h) when the animator starts running a controller.
//
// A disabled animator (or one on an inactive object) does nothing. When it is enabled again it
// starts over from the default states and parameter values, unless `keepStateOnDisable` is set.
// Parameters and states that the controller lacks are logged once and ignored, as is everything
// asked of an animator without a controller.

#include "engine/animation/animation_bindings.h"
#include "engine/animation/animation_system.h"
#include "engine/animation/animator_instance.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Animator : public AnimatedComponent {
  public:
    /// The controller this animator runs (a scene file gives a controller file or the controller inline).
    /// Assigning another one starts it afresh at the next call or animation step.
    std::shared_ptr<const AnimatorController> controller;
    /// Multiplies every time step (1 = normal, 0 = frozen).
    float speed = 1;
    /// Keeps states and parameters while disabled instead of starting over when enabled again.
    bool keepStateOnDisable = false;

    // Parameters, by name or by hashOf(name).
    void setBool(const std::string& name, bool value);
    void setBool(std::int32_t hash, bool value);
    bool getBool(const std::string& name) const;
    bool getBool(std::int32_t hash) const;
    void setFloat(const std::string& name, float value);
    void setFloat(std::int32_t hash, float value);
    float getFloat(const std::string& name) const;
    float getFloat(std::int32_t hash) const;
    void setInteger(const std::string& name, int value);
    void setInteger(std::int32_t hash, int value);
    int getInteger(const std::string& name) const;
    int getInteger(std::int32_t hash) const;
    /// Sets a trigger; it stays set until a transition that tests it is taken, or resetTrigger.
    void setTrigger(const std::string& name);
    void setTrigger(std::int32_t hash);
    void resetTrigger(const std::string& name);
    void resetTrigger(std::int32_t hash);
    /// True while the trigger is set and not yet consumed.
    bool isTriggerSet(const std::string& name) const;

    // Current state (layer 0 unless said otherwise).
    /// True if layer 0's current state has this full path ("Base Layer.idle") or short name.
    bool isName(const std::string& state) const;
    /// hashOf(full path) of the layer's current state; 0 without a controller.
    std::int32_t fullPathHash(int layer = 0) const;
    /// hashOf(short name) of the layer's current state; 0 without a controller.
    std::int32_t shortNameHash(int layer = 0) const;
    /// Where the layer is now (an empty StateInfo without a controller).
    StateInfo currentState(int layer = 0) const;
    /// True while a transition with a duration is waiting to switch.
    bool isInTransition(int layer = 0) const;

    /// Switches to the state now (full path or short name, any layer, layer 0 first); false if none.
    bool play(const std::string& state);
    /// The same in one layer (-1 = any) at a normalised start time.
    bool play(const std::string& state, int layer, float normalizedTime = 0);
    /// The same by hashOf(full path) or hashOf(short name).
    bool play(std::int32_t stateHash, int layer = -1, float normalizedTime = 0);

    /// The running controller (made on first use), or null without a controller.
    AnimatorInstance* instance() const;
    /// Looks the animated objects up again (after children were renamed, re-parented or replaced).
    void rebind();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;
    void animate(float dt) override;

  private:
    std::string label() const;

    mutable std::unique_ptr<AnimatorInstance> instance_;
    mutable std::unique_ptr<AnimatorInstance> retired_;
    mutable AnimationBindings bindings_;
    std::vector<const AnimationEvent*> events_;
    bool animating_ = false;
    bool enabledBefore_ = false;
};

} // namespace engine
