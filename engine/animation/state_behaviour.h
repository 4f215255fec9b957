#pragma once
// State behaviours: objects attached to states of a controller that hear when their state is
// entered and left. The component layer implements them (one class per behaviour type).

#include <cstdint>
#include <string_view>

namespace engine {

class AnimatorInstance;

/// A snapshot of where a layer is; a plain value, safe to keep after the animator is gone.
struct StateInfo {
    std::int32_t fullPathHash = 0;  ///< hashOf("Base Layer.idle")
    std::int32_t shortNameHash = 0; ///< hashOf("idle")
    float normalizedTime = 0;       ///< passes of the state so far (1.5 = halfway through the second)
    float length = 0;               ///< seconds of one pass at speed 1 (the clip length)
    float speed = 1;                ///< the state's speed (with its speed parameter)
    bool loop = false;

    /// True if `name` is this state's full path ("Base Layer.idle") or short name ("idle").
    bool isName(std::string_view name) const;
};

class StateBehaviour {
  public:
    virtual ~StateBehaviour() = default;
    /// Called when the state becomes the layer's current state.
    virtual void onStateEnter(AnimatorInstance& animator, const StateInfo& state, int layer) {
        (void)animator, (void)state, (void)layer;
    }
    /// Called when the layer leaves the state, always before the next state's enter.
    virtual void onStateExit(AnimatorInstance& animator, const StateInfo& state, int layer) {
        (void)animator, (void)state, (void)layer;
    }
};

} // namespace engine
