/*
 * Connects a controller to a scene object. The parameter and state calls go through instance(),
 * which builds the running AnimatorInstance on first use and again whenever `controller` points
 * elsewhere. The animation step updates that instance, applies its values through the bindings and
 * then calls the events it fired. Because events can reach back into this component, the step
 * holds on to the controller and any replaced instance until it ends.
 */
#include "engine/animation/animator.h"

#include "engine/animation/animation_events.h"
#include "engine/animation/state_behaviour_registry.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"

namespace engine {

// Compares controllers by address, so an equal but separate controller object also causes a
// rebuild. The rebuild happens even in const getters, which is why the members it touches are
// mutable.
AnimatorInstance* Animator::instance() const {
    if (!controller) {
        instance_.reset();
        return nullptr;
    }
    if (instance_ && &instance_->controller() == controller.get()) return instance_.get();

    // A controller swapped by something the animation step itself set off (an event, a shown
    // object's onEnable) must not pull the running instance out from under that step.
    if (animating_) retired_ = std::move(instance_);
    // The new instance starts from default parameters and states; nothing carries over from the
    // old one.
    instance_ = std::make_unique<AnimatorInstance>(controller);
    bindings_.rebind();
    Runtime* rt = object().runtime();
    // An object that has no runtime yet falls back to the current one, so its behaviours can still
    // be made.
    if (!rt) rt = Runtime::currentOrNull();
    StateBehaviourRegistry* registry = rt ? &stateBehaviours(*rt) : nullptr;
    auto* self = const_cast<Animator*>(this);
    instance_->createBehaviours(
        [&](const BehaviourDef& behaviourDef, const StateDef& state, int) -> std::shared_ptr<StateBehaviour> {
            std::string where =
                label() + ": controller '" + controller->name + "': state '" + state.fullPath + "'";
            // This text is what gets logged when there is no registry to ask.
            std::string error = where + ": no runtime to make state behaviours";
            auto behaviour = registry ? registry->create(behaviourDef, where, error) : nullptr;
            if (!behaviour) {
                Log::write(error);
                // A null result makes createBehaviours skip this behaviour; the state itself still
                // runs.
                return nullptr;
            }
            behaviour->animator_ = self;
            return behaviour;
        });
    return instance_.get();
}

std::string Animator::label() const {
    return "Animator on '" + object().path() + "'";
}

void Animator::rebind() {
    bindings_.rebind();
}

// ---- parameters ----

void Animator::setBool(const std::string& name, bool value) {
    // Without a controller the setters do nothing and the getters return false or zero; the value
    // is not kept for a controller assigned later.
    if (auto* a = instance()) a->setBool(name, value);
}
void Animator::setBool(std::int32_t hash, bool value) {
    if (auto* a = instance()) a->setBool(hash, value);
}
bool Animator::getBool(const std::string& name) const {
    auto* a = instance();
    return a && a->getBool(name);
}
bool Animator::getBool(std::int32_t hash) const {
    auto* a = instance();
    return a && a->getBool(hash);
}
void Animator::setFloat(const std::string& name, float value) {
    if (auto* a = instance()) a->setFloat(name, value);
}
void Animator::setFloat(std::int32_t hash, float value) {
    if (auto* a = instance()) a->setFloat(hash, value);
}
float Animator::getFloat(const std::string& name) const {
    auto* a = instance();
    return a ? a->getFloat(name) : 0.0f;
}
float Animator::getFloat(std::int32_t hash) const {
    auto* a = instance();
    return a ? a->getFloat(hash) : 0.0f;
}
void Animator::setInteger(const std::string& name, int value) {
    if (auto* a = instance()) a->setInteger(name, value);
}
void Animator::setInteger(std::int32_t hash, int value) {
    if (auto* a = instance()) a->setInteger(hash, value);
}
int Animator::getInteger(const std::string& name) const {
    auto* a = instance();
    return a ? a->getInteger(name) : 0;
}
int Animator::getInteger(std::int32_t hash) const {
    auto* a = instance();
    return a ? a->getInteger(hash) : 0;
}
void Animator::setTrigger(const std::string& name) {
    if (auto* a = instance()) a->setTrigger(name);
}
void Animator::setTrigger(std::int32_t hash) {
    if (auto* a = instance()) a->setTrigger(hash);
}
void Animator::resetTrigger(const std::string& name) {
    if (auto* a = instance()) a->resetTrigger(name);
}
void Animator::resetTrigger(std::int32_t hash) {
    if (auto* a = instance()) a->resetTrigger(hash);
}
bool Animator::isTriggerSet(const std::string& name) const {
    auto* a = instance();
    return a && a->isTriggerSet(name);
}

// ---- states ----

bool Animator::isName(const std::string& state) const {
    auto* a = instance();
    return a && a->isName(state);
}
std::int32_t Animator::fullPathHash(int layer) const {
    auto* a = instance();
    return a ? a->fullPathHash(layer) : 0;
}
std::int32_t Animator::shortNameHash(int layer) const {
    auto* a = instance();
    return a ? a->shortNameHash(layer) : 0;
}
StateInfo Animator::currentState(int layer) const {
    auto* a = instance();
    return a ? a->currentState(layer) : StateInfo{};
}
bool Animator::isInTransition(int layer) const {
    auto* a = instance();
    return a && a->isInTransition(layer);
}

bool Animator::play(const std::string& state) {
    // Layer -1 searches the layers in order, and the state starts at its beginning.
    return play(state, -1, 0);
}
bool Animator::play(const std::string& state, int layer, float normalizedTime) {
    auto* a = instance();
    if (!a) Log::write(label() + ": can't play '" + state + "' without a controller");
    return a && a->play(state, layer, normalizedTime);
}
bool Animator::play(std::int32_t stateHash, int layer, float normalizedTime) {
    auto* a = instance();
    if (!a) Log::write(label() + ": can't play a state without a controller");
    return a && a->play(stateHash, layer, normalizedTime);
}

// ---- lifecycle and the animation step ----

void Animator::onEnable() {
    // Showing an object again plays its animation from the start, as content expects of a restart.
    if (enabledBefore_ && !keepStateOnDisable && instance_) instance_->reset();
    // Set only after the test above, so parameters set before the first enabling survive it.
    enabledBefore_ = true;
    startAnimating();
}

void Animator::onDisable() {
    // The instance is kept, so calls still reach it while disabled. Unless keepStateOnDisable is
    // set, what they change is lost at the next enabling.
    stopAnimating();
}

void Animator::onDestroy() {
    stopAnimating();
}

void Animator::animate(float dt) {
    AnimatorInstance* a = instance();
    if (!a) return;
    // Events may change the controller or stop this animator; what they point into must stay alive.
    ControllerPtr running = controller;
    // From here to the end of the step, instance() parks a replaced instance in retired_ instead
    // of destroying it.
    animating_ = true;
    // Copied on each step, so a change to the public field takes effect at the next one.
    a->setSpeed(speed);
    a->update(dt);
    bindings_.apply(*this, a->values());
    // The event pointers are copied out first, because a called operation may reset the instance
    // and so empty its own list of fired events.
    events_.clear();
    for (const FiredEvent& e : a->firedEvents())
        events_.push_back(e.event);
    for (const AnimationEvent* e : events_) {
        // An event that hid this object or swapped the controller ends this step's events.
        if (!isActiveAndEnabled() || controller != running) break;
        // Runs after the values were applied, so the operation sees the objects in this step's
        // pose.
        callAnimationEvent(*this, *e);
    }
    animating_ = false;
    // Nothing in the step uses the replaced instance any more, so it can be destroyed now.
    retired_.reset();
}

} // namespace engine
