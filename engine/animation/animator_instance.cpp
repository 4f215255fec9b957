/*
 * Runs one controller: it holds the parameter values and, per layer, the current state, its
 * elapsed time and any transition waiting to switch. update() enters layers that have not been
 * entered, then steps each one, which collects clip events and may take a transition, and finally
 * samples all layers into one list of values. Both play() and transitions change state through
 * switchTo(), which runs the exit callbacks, sets the new state and calls enter(). Callbacks may
 * call back into the instance, so those two methods work on copies and use a generation counter to
 * notice a newer switch.
 */
#include "engine/animation/animator_instance.h"

#include "engine/animation/name_hash.h"
#include "engine/core/log.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace engine {

// Compares hashes only, so it needs no access to the controller's strings.
bool StateInfo::isName(std::string_view name) const {
    std::int32_t h = hashOf(name);
    return h == fullPathHash || h == shortNameHash;
}

AnimatorInstance::AnimatorInstance(ControllerPtr controller) : controller_(std::move(controller)) {
    // One run record per layer and one behaviour list per state are set up here, so later code can
    // index them by the controller's own indices.
    layers_.resize(controller_->layers.size());
    for (std::size_t i = 0; i < layers_.size(); ++i)
        layers_[i].behaviours.resize(controller_->layers[i].states.size());
    reset();
}

// Returns to default parameters and states without calling any exit callbacks. Attached behaviours
// stay, and they hear an enter at the next update because `entered` is cleared.
void AnimatorInstance::reset() {
    params_.clear();
    for (const auto& p : controller_->parameters)
        params_.push_back(p.defaultValue);
    for (std::size_t i = 0; i < layers_.size(); ++i) {
        const auto& def = controller_->layers[i];
        auto& run = layers_[i];
        run.state = def.defaultState;
        run.elapsed = 0;
        run.entered = false;
        run.fresh = true;
        run.pending = -1;
        run.pendingElapsed = 0;
        // Tells an enter() still looping over its callbacks that its state is no longer the
        // running one.
        ++run.generation;
        run.weight = i == 0 ? 1.0f : def.weight;
    }
    values_.clear();
    fired_.clear();
}

// ---- parameters ----

void AnimatorInstance::warnOnce(const std::string& message) const {
    // The whole message is the key, so the same missing parameter is logged once while a different
    // one still gets its own line.
    if (std::find(warned_.begin(), warned_.end(), message) != warned_.end()) return;
    warned_.push_back(message);
    Log::write(message);
}

// Resolves a parameter to its index and checks its type. `named` chooses between the two keys; the
// other key is ignored. A missing parameter and one of another type both give -1, so asking for a
// float as a bool logs a message and reads as false.
int AnimatorInstance::parameter(std::string_view name, std::int32_t hash, ParameterType type,
                                bool named) const {
    int index = named ? controller_->findParameter(name) : controller_->findParameter(hash);
    std::string label = named ? "'" + std::string(name) + "'" : "with hash " + std::to_string(hash);
    if (index < 0) {
        warnOnce("Animator '" + controller_->name + "': parameter " + label + " does not exist");
        return -1;
    }
    auto actual = controller_->parameters[static_cast<std::size_t>(index)].type;
    if (actual != type) {
        warnOnce("Animator '" + controller_->name + "': parameter " + label + " is " +
                 std::string(parameterTypeName(actual)) + ", not " + std::string(parameterTypeName(type)));
        return -1;
    }
    return index;
}

int AnimatorInstance::parameterByName(std::string_view name, ParameterType type) const {
    return parameter(name, 0, type, true);
}

int AnimatorInstance::parameterByHash(std::int32_t hash, ParameterType type) const {
    return parameter({}, hash, type, false);
}

// All parameter types share params_, where bools and triggers are kept as 0 or 1. An index of -1
// leaves the values untouched.
void AnimatorInstance::setBool(std::string_view name, bool value) {
    if (int i = parameterByName(name, ParameterType::Bool); i >= 0) params_[i] = value ? 1 : 0;
}
void AnimatorInstance::setBool(std::int32_t hash, bool value) {
    if (int i = parameterByHash(hash, ParameterType::Bool); i >= 0) params_[i] = value ? 1 : 0;
}
bool AnimatorInstance::getBool(std::string_view name) const {
    int i = parameterByName(name, ParameterType::Bool);
    return i >= 0 && params_[i] != 0;
}
bool AnimatorInstance::getBool(std::int32_t hash) const {
    int i = parameterByHash(hash, ParameterType::Bool);
    return i >= 0 && params_[i] != 0;
}
void AnimatorInstance::setFloat(std::string_view name, float value) {
    if (int i = parameterByName(name, ParameterType::Float); i >= 0) params_[i] = value;
}
void AnimatorInstance::setFloat(std::int32_t hash, float value) {
    if (int i = parameterByHash(hash, ParameterType::Float); i >= 0) params_[i] = value;
}
float AnimatorInstance::getFloat(std::string_view name) const {
    int i = parameterByName(name, ParameterType::Float);
    return i >= 0 ? static_cast<float>(params_[i]) : 0.0f;
}
float AnimatorInstance::getFloat(std::int32_t hash) const {
    int i = parameterByHash(hash, ParameterType::Float);
    return i >= 0 ? static_cast<float>(params_[i]) : 0.0f;
}
void AnimatorInstance::setInteger(std::string_view name, int value) {
    if (int i = parameterByName(name, ParameterType::Int); i >= 0) params_[i] = value;
}
void AnimatorInstance::setInteger(std::int32_t hash, int value) {
    if (int i = parameterByHash(hash, ParameterType::Int); i >= 0) params_[i] = value;
}
int AnimatorInstance::getInteger(std::string_view name) const {
    int i = parameterByName(name, ParameterType::Int);
    return i >= 0 ? static_cast<int>(params_[i]) : 0;
}
int AnimatorInstance::getInteger(std::int32_t hash) const {
    int i = parameterByHash(hash, ParameterType::Int);
    return i >= 0 ? static_cast<int>(params_[i]) : 0;
}
void AnimatorInstance::setTrigger(std::string_view name) {
    // The 1 stays until consumeTriggers(), resetTrigger() or reset() clears it, so a trigger set
    // between updates is not missed.
    if (int i = parameterByName(name, ParameterType::Trigger); i >= 0) params_[i] = 1;
}
void AnimatorInstance::setTrigger(std::int32_t hash) {
    if (int i = parameterByHash(hash, ParameterType::Trigger); i >= 0) params_[i] = 1;
}
void AnimatorInstance::resetTrigger(std::string_view name) {
    if (int i = parameterByName(name, ParameterType::Trigger); i >= 0) params_[i] = 0;
}
void AnimatorInstance::resetTrigger(std::int32_t hash) {
    if (int i = parameterByHash(hash, ParameterType::Trigger); i >= 0) params_[i] = 0;
}
bool AnimatorInstance::isTriggerSet(std::string_view name) const {
    int i = parameterByName(name, ParameterType::Trigger);
    return i >= 0 && params_[i] != 0;
}

// ---- behaviours ----

void AnimatorInstance::createBehaviours(const BehaviourFactory& make) {
    // Calls the factory for each configured behaviour in the controller's order, which is also the
    // order of their callbacks. Results are appended, so behaviours already attached stay in
    // front.
    for (std::size_t l = 0; l < layers_.size(); ++l) {
        const auto& def = controller_->layers[l];
        for (std::size_t s = 0; s < def.states.size(); ++s)
            for (const auto& behaviourDef : def.states[s].behaviours)
                if (auto b = make(behaviourDef, def.states[s], static_cast<int>(l)))
                    layers_[l].behaviours[s].push_back(std::move(b));
    }
}

// A behaviour added to a state that has already been entered hears nothing until that state is
// entered again, because exits go only to behaviours that were counted on entering.
bool AnimatorInstance::addBehaviour(int layer, std::string_view state,
                                    std::shared_ptr<StateBehaviour> behaviour) {
    if (!layerAt(layer)) return false;
    int s = controller_->layers[static_cast<std::size_t>(layer)].findState(state);
    if (s < 0) return false;
    layers_[static_cast<std::size_t>(layer)].behaviours[static_cast<std::size_t>(s)].push_back(
        std::move(behaviour));
    return true;
}

const std::vector<std::shared_ptr<StateBehaviour>>& AnimatorInstance::behaviours(int layer, int state) const {
    // Static, so the reference returned for a bad layer or state index stays valid after the call.
    static const std::vector<std::shared_ptr<StateBehaviour>> none;
    const LayerRun* run = layerAt(layer);
    if (!run || state < 0 || state >= static_cast<int>(run->behaviours.size())) return none;
    return run->behaviours[static_cast<std::size_t>(state)];
}

// ---- state queries ----

const AnimatorInstance::LayerRun* AnimatorInstance::layerAt(int layer) const {
    // An index outside the range is logged once and gives null, which callers turn into an empty
    // or zero result.
    if (layer < 0 || layer >= layerCount()) {
        warnOnce("Animator '" + controller_->name + "': no layer " + std::to_string(layer));
        return nullptr;
    }
    return &layers_[static_cast<std::size_t>(layer)];
}

// The product may be negative; stepLayer() treats that as standing still, while StateInfo reports
// it as it is.
float AnimatorInstance::stateRate(const StateDef& state) const {
    float rate = state.speed;
    if (state.speedParameter >= 0)
        rate *= static_cast<float>(params_[static_cast<std::size_t>(state.speedParameter)]);
    return rate;
}

StateInfo AnimatorInstance::info(int layer) const {
    const auto& run = layers_[static_cast<std::size_t>(layer)];
    const auto& state =
        controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run.state)];
    StateInfo out;
    out.fullPathHash = state.fullPathHash;
    out.shortNameHash = state.nameHash;
    out.length = state.duration();
    // Not wrapped for looping states: 3 s into a 2 s clip gives 1.5, meaning halfway through the
    // second pass.
    out.normalizedTime = static_cast<float>(run.elapsed / out.length);
    out.speed = stateRate(state);
    out.loop = state.loop;
    return out;
}

StateInfo AnimatorInstance::currentState(int layer) const {
    return layerAt(layer) ? info(layer) : StateInfo{};
}

const StateDef& AnimatorInstance::currentStateDef(int layer) const {
    const LayerRun* run = layerAt(layer);
    // A reference must be returned, so an invalid layer falls back to layer 0.
    if (!run) layer = 0, run = &layers_[0];
    return controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(run->state)];
}

bool AnimatorInstance::isInTransition(int layer) const {
    const LayerRun* run = layerAt(layer);
    return run && run->pending >= 0;
}

float AnimatorInstance::layerWeight(int layer) const {
    const LayerRun* run = layerAt(layer);
    return run ? run->weight : 0.0f;
}

void AnimatorInstance::setLayerWeight(int layer, float weight) {
    // Layer 0 is the base the others blend onto, so its weight stays 1 and the request is ignored.
    if (!layerAt(layer) || layer == 0) return;
    layers_[static_cast<std::size_t>(layer)].weight = std::clamp(weight, 0.0f, 1.0f);
}

// ---- playing ----

namespace {

// The (layer, state) a play request names: in the given layer, or the first layer that has it.
template <class Key>
std::pair<int, int> locateState(const AnimatorController& controller, Key key, int layer) {
    // Layer 2 gives the range 2 to 3, a single layer; a negative layer gives the range over all of
    // them.
    int first = layer >= 0 ? layer : 0;
    int last = layer >= 0 ? layer + 1 : static_cast<int>(controller.layers.size());
    for (int l = first; l < last; ++l)
        if (int s = controller.layers[static_cast<std::size_t>(l)].findState(key); s >= 0) return {l, s};
    return {-1, -1};
}

} // namespace

bool AnimatorInstance::play(std::string_view state, int layer, float normalizedTime) {
    // Checked first because locateState() indexes the layers without a range check of its own.
    if (layer >= 0 && !layerAt(layer)) return false;
    auto [l, s] = locateState(*controller_, state, layer);
    if (s < 0) {
        warnOnce("Animator '" + controller_->name + "': no state '" + std::string(state) + "' to play");
        return false;
    }
    switchTo(l, s, normalizedTime);
    return true;
}

bool AnimatorInstance::play(std::int32_t stateHash, int layer, float normalizedTime) {
    if (layer >= 0 && !layerAt(layer)) return false;
    auto [l, s] = locateState(*controller_, stateHash, layer);
    if (s < 0) {
        warnOnce("Animator '" + controller_->name + "': no state with hash " + std::to_string(stateHash) +
                 " to play");
        return false;
    }
    switchTo(l, s, normalizedTime);
    return true;
}

// Callbacks may switch this layer again. A switch asked for during the exits only redirects this
// one (the old state finishes exiting first); one asked for during the enters takes over, and the
// generation tells the older switch that its remaining enters no longer apply.
void AnimatorInstance::switchTo(int layer, int state, float normalizedTime) {
    auto& run = layers_[static_cast<std::size_t>(layer)];
    // During the exits the request is only stored. If several callbacks ask, the last one wins.
    if (run.exiting) {
        run.redirect = state;
        run.redirectTime = normalizedTime;
        return;
    }
    ++run.generation;
    // A direct switch also drops a transition that was waiting out its duration.
    run.pending = -1;
    // A state whose enter has not run yet gets no exits, for example when play() is called before
    // the first update.
    if (run.entered) {
        StateInfo old = info(layer);
        // A copy, because a callback may add behaviours to this state and so reallocate the
        // original list.
        auto exits = run.behaviours[static_cast<std::size_t>(run.state)];
        // Only behaviours that heard the enter hear the exit. If the second of three switched
        // state during its enter, the third is left out here.
        exits.resize(std::min(exits.size(), run.enteredBehaviours));
        run.exiting = true;
        for (auto& b : exits)
            b->onStateExit(*this, old, layer);
        run.exiting = false;
        // The stored target replaces the original one, which is never entered.
        if (run.redirect >= 0) {
            state = run.redirect;
            normalizedTime = run.redirectTime;
            run.redirect = -1;
        }
    }
    const auto& def =
        controller_->layers[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
    run.state = state;
    // A negative start counts as 0. A start of 0.25 in a 2 s state gives 0.5 s elapsed.
    run.elapsed = std::max(0.0f, normalizedTime) * static_cast<double>(def.duration());
    // Marks that no step has run in this state, so a moment lying exactly at the start time still
    // counts as reached in the first step.
    run.fresh = true;
    run.entered = false;
    enter(layer);
}

void AnimatorInstance::enter(int layer) {
    auto& run = layers_[static_cast<std::size_t>(layer)];
    unsigned generation = run.generation;
    // Set before the callbacks, so that a switch made from one of them runs the exits for this
    // state.
    run.entered = true;
    StateInfo now = info(layer);
    run.enteredBehaviours = 0;
    auto enters = run.behaviours[static_cast<std::size_t>(run.state)];
    for (auto& b : enters) {
        // Counted before the call: a behaviour that switches state from its enter still hears its exit.
        ++run.enteredBehaviours;
        b->onStateEnter(*this, now, layer);
        // A callback switched or reset the layer, so the remaining behaviours must not be told of
        // a state that is no longer current.
        if (run.generation != generation) return;
    }
}

// ---- transitions ----

bool AnimatorInstance::conditionsHold(const TransitionDef& t) const {
    // All conditions must hold. An empty list holds at once, leaving the decision to the exit time
    // if there is one.
    for (const auto& c : t.conditions) {
        double v = params_[static_cast<std::size_t>(c.parameter)];
        bool ok = false;
        switch (c.op) {
        case ConditionOp::IsTrue:
        case ConditionOp::IsSet:
            ok = v != 0;
            break;
        case ConditionOp::IsFalse:
            ok = v == 0;
            break;
        case ConditionOp::Greater:
            ok = v > c.threshold;
            break;
        case ConditionOp::Less:
            ok = v < c.threshold;
            break;
        case ConditionOp::Equals:
            // An exact comparison, which suits the whole numbers that int parameters hold.
            ok = v == c.threshold;
            break;
        case ConditionOp::NotEquals:
            ok = v != c.threshold;
            break;
        }
        if (!ok) return false;
    }
    return true;
}

// The exit time is a moment, not a threshold: it holds only in the step that passes it. A looping
// state offers an exit time below 1 once per loop; otherwise it is offered once.
bool AnimatorInstance::exitTimeReached(const TransitionDef& t, bool loop, double before, double after,
                                       bool fresh) {
    auto passed = [&](double moment) {
        // The step covers the times after `before` up to and including `after`, so a moment on the
        // border of two steps counts once, in the earlier. A fresh state has no earlier step, so
        // its start is included.
        return (moment > before || (fresh && moment == before)) && moment <= after;
    };
    double e = t.exitTime;
    // An exit time of 1 or more counts from entering the state, even when looping: 2.5 is reached
    // once, halfway through the third pass.
    if (!loop || e >= 1) return passed(e);
    // First loop whose exit moment is not behind us yet.
    double k = std::max(0.0, std::ceil(before - e));
    // With exit time 0.25 and a step from 1.5 to 2.3, k is 2 and the moment 2.25 is passed.
    // Starting exactly at 1.25, k is first 1, but the previous step already covered that moment,
    // so it moves on to 2.
    if (k + e < before || (k + e == before && !fresh)) k += 1;
    return passed(k + e);
}

// Returns the index of the transition to take, or -1. Any-state transitions get a pass of their
// own, so they win over the state's own transitions wherever they stand in the list.
int AnimatorInstance::chooseTransition(int layer, double before, double after, bool fresh) const {
    const auto& def = controller_->layers[static_cast<std::size_t>(layer)];
    const auto& run = layers_[static_cast<std::size_t>(layer)];
    bool loop = def.states[static_cast<std::size_t>(run.state)].loop;
    auto eligible = [&](const TransitionDef& t) {
        if (!conditionsHold(t)) return false;
        return !t.hasExitTime || exitTimeReached(t, loop, before, after, fresh);
    };
    for (std::size_t i = 0; i < def.transitions.size(); ++i) {
        const auto& t = def.transitions[i];
        if (t.from != TransitionDef::kAnyState) continue;
        // Without this, a transition whose condition stays true would restart its own target state
        // on every step.
        if (!t.canTransitionToSelf && t.to == run.state) continue;
        if (eligible(t)) return static_cast<int>(i);
    }
    for (std::size_t i = 0; i < def.transitions.size(); ++i) {
        const auto& t = def.transitions[i];
        if (t.from == run.state && eligible(t)) return static_cast<int>(i);
    }
    return -1;
}

// Clears only the triggers tested by the transition taken, so others stay set for later steps. It
// runs before the switch, so callbacks already see them cleared, and a transition with a duration
// uses them up when it starts.
void AnimatorInstance::consumeTriggers(const TransitionDef& t) {
    for (const auto& c : t.conditions)
        if (c.op == ConditionOp::IsSet) params_[static_cast<std::size_t>(c.parameter)] = 0;
}

// ---- update ----

void AnimatorInstance::stepLayer(int layer, double dt) {
    auto& run = layers_[static_cast<std::size_t>(layer)];
    const auto& def = controller_->layers[static_cast<std::size_t>(layer)];
    const auto& state = def.states[static_cast<std::size_t>(run.state)];
    // Both are read before the time moves on, since events and exit times are judged over the span
    // this step covers.
    bool fresh = run.fresh;
    double before = run.elapsed;
    // A negative rate is held at 0, so elapsed time never runs backwards.
    run.elapsed += dt * std::max(0.0f, stateRate(state));
    run.fresh = false;
    // Events are collected before any switch, so a state that is left in this step still fires
    // those it just passed.
    if (state.clip) {
        eventScratch_.clear();
        state.clip->eventsBetween(before, run.elapsed, fresh, state.loop, eventScratch_);
        for (const auto* e : eventScratch_)
            fired_.push_back({e, state.clip.get(), layer});
    }
    if (run.pending >= 0) {
        // Counts the instance's time, not the state's rate, so a slow state does not stretch the
        // wait. With a duration of 0.25 and steps of 0.1, the switch comes on the third step after
        // the one that chose it.
        run.pendingElapsed += dt;
        const auto& t = def.transitions[static_cast<std::size_t>(run.pending)];
        if (run.pendingElapsed >= t.duration) switchTo(layer, t.to, t.offset);
        // No other transition is considered while one is waiting, and its conditions are not
        // tested again.
        return;
    }
    double length = state.duration();
    // Exit times are in normalised units, so the elapsed seconds are divided by the state's
    // duration.
    int chosen = chooseTransition(layer, before / length, run.elapsed / length, fresh);
    if (chosen < 0) return;
    const auto& t = def.transitions[static_cast<std::size_t>(chosen)];
    consumeTriggers(t);
    if (t.duration <= 0) {
        // The new state starts at the offset; whatever time was left in this step is not carried
        // into it.
        switchTo(layer, t.to, t.offset);
    } else {
        run.pending = chosen;
        run.pendingElapsed = 0;
    }
}

void AnimatorInstance::update(float dt) {
    // Cleared before the enabled test, so a disabled instance reports no values or events rather
    // than those of its last update.
    values_.clear();
    fired_.clear();
    if (!enabled_) return;
    // A negative dt or speed gives a step of 0: transitions are still checked and values sampled,
    // but time stands still.
    double step = std::max(0.0, static_cast<double>(dt) * speed_);
    for (int l = 0; l < layerCount(); ++l) {
        // Entering is left until here so that behaviours attached after construction or reset()
        // still hear the first enter.
        if (!layers_[static_cast<std::size_t>(l)].entered) enter(l);
        stepLayer(l, step);
    }
    // Sampled after every layer has stepped, so a state switched to in this update already
    // supplies its values.
    sampleLayers();
}

namespace {
// Blends position-like channels component by component and rotations along the arc between them.
glm::vec4 blendPose(TransformChannel channel, glm::vec4 below, glm::vec4 above, float weight) {
    if (channel != TransformChannel::Rotation) return below + (above - below) * weight;
    // A quaternion and its negative are the same rotation; flipping one makes the blend take the
    // shorter way round.
    if (glm::dot(below, above) < 0) above = -above;
    // The vector stores x, y, z, w, while this glm constructor takes w first.
    const glm::quat q = glm::slerp(glm::quat(below.w, below.x, below.y, below.z),
                                   glm::quat(above.w, above.x, above.y, above.z), weight);
    return {q.x, q.y, q.z, q.w};
}
} // namespace

// Layer 0 sets every value its clip animates; each higher layer blends its own values over them
// by its weight (an "active" value switches once the weight reaches one half).
void AnimatorInstance::sampleLayers() {
    for (int l = 0; l < layerCount(); ++l) {
        const auto& run = layers_[static_cast<std::size_t>(l)];
        const auto& state =
            controller_->layers[static_cast<std::size_t>(l)].states[static_cast<std::size_t>(run.state)];
        // A state without a clip, or a higher layer with no weight, leaves the values from below
        // as they are.
        if (!state.clip || (l > 0 && run.weight <= 0)) continue;
        float time = state.clip->clipTime(run.elapsed, state.loop);
        if (l == 0) {
            state.clip->sample(time, values_);
            continue;
        }
        scratch_.clear();
        state.clip->sample(time, scratch_);
        // Finds the value a lower layer already produced for the same thing: tracks match by
        // channel and path, other values by their target.
        for (const auto& v : scratch_) {
            auto same = std::find_if(values_.begin(), values_.end(), [&](const AnimatedValue& a) {
                return v.track
                           ? a.track && a.track->channel == v.track->channel && a.track->path == v.track->path
                           : a.target && *a.target == *v.target;
            });
            // With nothing below to blend with, the value is taken in full whatever the layer's
            // weight.
            if (same == values_.end()) {
                values_.push_back(v);
            } else if (v.track) {
                same->vector = blendPose(v.track->channel, same->vector, v.vector, run.weight);
            } else if (v.target->property == ClipProperty::Active) {
                if (run.weight >= 0.5f) same->value = v.value;
            } else {
                // Moves from the lower value towards this one: 10 below and 20 above at weight
                // 0.25 give 12.5.
                same->value += (v.value - same->value) * run.weight;
            }
        }
    }
}

} // namespace engine
