#pragma once
// AnimatorInstance: one running copy of a controller. It holds the parameter values and, for
// each layer, the current state, its time and a transition under way. update(dt) advances time,
// takes transitions, calls state behaviours and reports the events passed and the sampled values;
// the component layer applies the values to its objects and calls the events' operations.
//
// Unknown parameter or state names and wrong parameter types are logged (once per name) and
// ignored: a faulty piece of content never stops the app.
//
// Warning: callbacks (state behaviours) may set parameters and play states on this animator,
// but must not destroy it.

#include "engine/animation/animator_controller.h"
#include "engine/animation/state_behaviour.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// An event passed during the last update. Pointers stay valid while the controller lives.
struct FiredEvent {
    const AnimationEvent* event = nullptr;
    const AnimationClip* clip = nullptr;
    int layer = 0;
};

class AnimatorInstance {
  public:
    /// Makes the behaviour object for one behaviourDef of one state; may return null (nothing attached).
    using BehaviourFactory = std::function<std::shared_ptr<StateBehaviour>(const BehaviourDef& behaviourDef,
                                                                           const StateDef& state, int layer)>;

    /// Starts every layer in its default state; the default states are entered on the first update.
    explicit AnimatorInstance(ControllerPtr controller);

    const AnimatorController& controller() const { return *controller_; }
    /// The controller's name, for messages ("giant").
    const std::string& name() const { return controller_->name; }

    // Parameters, by name or by hashOf(name).
    void setBool(std::string_view name, bool value);
    void setBool(std::int32_t hash, bool value);
    bool getBool(std::string_view name) const;
    bool getBool(std::int32_t hash) const;
    void setFloat(std::string_view name, float value);
    void setFloat(std::int32_t hash, float value);
    float getFloat(std::string_view name) const;
    float getFloat(std::int32_t hash) const;
    void setInteger(std::string_view name, int value);
    void setInteger(std::int32_t hash, int value);
    int getInteger(std::string_view name) const;
    int getInteger(std::int32_t hash) const;
    /// Sets a trigger; it stays set until a transition that tests it is taken, or resetTrigger.
    void setTrigger(std::string_view name);
    void setTrigger(std::int32_t hash);
    void resetTrigger(std::string_view name);
    void resetTrigger(std::int32_t hash);
    /// True while the trigger is set and not yet consumed.
    bool isTriggerSet(std::string_view name) const;
    bool hasParameter(std::string_view name) const { return controller_->findParameter(name) >= 0; }

    // State behaviours.
    /// Creates the behaviours every state's descriptions ask for, through `make`. Call once, before the first
    /// update.
    void createBehaviours(const BehaviourFactory& make);
    /// Attaches a behaviour to a state (short or full-path name) of a layer; false if there is no such state.
    bool addBehaviour(int layer, std::string_view state, std::shared_ptr<StateBehaviour> behaviour);
    /// The behaviours attached to a state, in call order.
    const std::vector<std::shared_ptr<StateBehaviour>>& behaviours(int layer, int state) const;

    // Current state.
    int layerCount() const { return static_cast<int>(layers_.size()); }
    /// Where the layer is now; an out-of-range layer gives an empty StateInfo.
    StateInfo currentState(int layer = 0) const;
    /// The current state's definition (names, clip, speed).
    const StateDef& currentStateDef(int layer = 0) const;
    /// True if the layer's current state has this full-path ("Base Layer.idle") or short name.
    bool isName(std::string_view name, int layer = 0) const { return currentState(layer).isName(name); }
    std::int32_t fullPathHash(int layer = 0) const { return currentState(layer).fullPathHash; }
    std::int32_t shortNameHash(int layer = 0) const { return currentState(layer).shortNameHash; }
    float normalizedTime(int layer = 0) const { return currentState(layer).normalizedTime; }
    /// True while a transition with a duration is waiting to switch.
    bool isInTransition(int layer = 0) const;

    /// Switches to the state at once (exit and enter callbacks run now), at `normalizedTime`.
    /// `state` is a full path or a short name; layer -1 searches every layer, layer 0 first.
    /// Returns false (and logs) if there is no such state.
    bool play(std::string_view state, int layer = -1, float normalizedTime = 0);
    /// The same by hashOf(full path) or hashOf(short name).
    bool play(std::int32_t stateHash, int layer = -1, float normalizedTime = 0);

    float layerWeight(int layer) const;
    /// Sets how much a layer above 0 overrides the ones below (0 … 1); layer 0 always counts fully.
    void setLayerWeight(int layer, float weight);

    /// A disabled animator ignores update(): time stands still and nothing is reported.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on) { enabled_ = on; }
    /// Multiplies every time step (1 = normal, 0 = frozen; negative counts as 0).
    float speed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }

    /// Back to the defaults: parameter defaults, default states at time 0, to be entered again on
    /// the next update. No exit callbacks run (the animator is being reset, not played).
    void reset();

    /// Advances by dt seconds (times speed()), then takes at most one transition per layer.
    void update(float dt);
    /// The animated values after the last update: layer 0, overridden by higher layers.
    const std::vector<AnimatedValue>& values() const { return values_; }
    /// The events passed during the last update, in layer and time order.
    const std::vector<FiredEvent>& firedEvents() const { return fired_; }

  private:
    struct LayerRun {
        int state = 0;
        double elapsed = 0; ///< clip seconds played in the current state
        bool entered = false;
        std::size_t enteredBehaviours = 0; ///< how many of the state's behaviours heard its enter
        bool fresh = true; ///< no step yet in this state: the first one includes its start time
        int pending = -1;  ///< transition index waiting for its duration, or -1
        double pendingElapsed = 0;
        unsigned generation = 0; ///< bumped on every switch, so callbacks that switch again win
        bool exiting = false;    ///< exit callbacks are running
        int redirect = -1;       ///< a state played from an exit callback, or -1
        float redirectTime = 0;
        float weight = 1;
        std::vector<std::vector<std::shared_ptr<StateBehaviour>>> behaviours; ///< per state
    };

    int parameter(std::string_view name, std::int32_t hash, ParameterType type, bool named) const;
    int parameterByName(std::string_view name, ParameterType type) const;
    int parameterByHash(std::int32_t hash, ParameterType type) const;
    void warnOnce(const std::string& message) const;
    const LayerRun* layerAt(int layer) const;
    float stateRate(const StateDef& state) const;
    StateInfo info(int layer) const;
    bool conditionsHold(const TransitionDef& t) const;
    static bool exitTimeReached(const TransitionDef& t, bool loop, double before, double after, bool fresh);
    int chooseTransition(int layer, double before, double after, bool fresh) const;
    void consumeTriggers(const TransitionDef& t);
    void stepLayer(int layer, double dt);
    void enter(int layer);
    void switchTo(int layer, int state, float normalizedTime);
    void sampleLayers();

    ControllerPtr controller_;
    std::vector<double> params_;
    std::vector<LayerRun> layers_;
    bool enabled_ = true;
    float speed_ = 1;
    std::vector<AnimatedValue> values_;
    std::vector<AnimatedValue> scratch_;
    std::vector<const AnimationEvent*> eventScratch_;
    std::vector<FiredEvent> fired_;
    mutable std::vector<std::string> warned_;
};

} // namespace engine
