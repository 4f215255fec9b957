/*
 * Keeps the list of components that animate and advances them once per frame by the runtime
 * clock's delta time. Each component remembers its index in the list as slot_, where -1 means it
 * has not joined, so leaving needs no search. Leaving during the walk only blanks the entry, and
 * the list is closed up afterwards. Installation and the registration of both component types for
 * use by name are here too.
 */
#include "engine/animation/animation_system.h"

#include "engine/animation/animation_assets.h"
#include "engine/animation/animation_component.h"
#include "engine/animation/animator.h"
#include "engine/animation/state_behaviour_registry.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"

namespace engine {

// Does nothing when already joined, so repeated calls can't list a component twice. The warning
// flag is never cleared, which limits the message to one per component.
void AnimatedComponent::startAnimating() {
    if (slot_ >= 0) return;
    Runtime* rt = object().runtime();
    AnimationSystem* system = rt ? rt->subsystem<AnimationSystem>() : nullptr;
    if (system) {
        system->add(*this);
    } else if (!warnedNotInstalled_) {
        warnedNotInstalled_ = true;
        Log::write(typeName() + " on '" + object().path() + "' does not animate: animation is not installed");
    }
}

void AnimatedComponent::stopAnimating() {
    if (slot_ < 0) return;
    Runtime* rt = object().runtime();
    if (AnimationSystem* system = rt ? rt->subsystem<AnimationSystem>() : nullptr) system->remove(*this);
    // Cleared here as well because remove() is not reached when the runtime or its animation
    // subsystem is gone.
    slot_ = -1;
}

void AnimationSystem::add(AnimatedComponent& c) {
    c.slot_ = static_cast<int>(list_.size());
    list_.push_back(&c);
}

void AnimationSystem::remove(AnimatedComponent& c) {
    // The slot must still point at this very component; otherwise another component's entry would
    // be blanked.
    if (c.slot_ < 0 || static_cast<std::size_t>(c.slot_) >= list_.size() || list_[c.slot_] != &c) return;
    list_[c.slot_] = nullptr;
    c.slot_ = -1;
    ++holes_;
    // Closing up during the walk would shift entries under the loop index and make it skip
    // components.
    if (!walking_) compact();
}

// Moves live entries down in order and rewrites their slots: [A, null, C] becomes [A, C], with C's
// slot going from 2 to 1.
void AnimationSystem::compact() {
    std::size_t out = 0;
    for (AnimatedComponent* c : list_) {
        if (!c) continue;
        c->slot_ = static_cast<int>(out);
        list_[out++] = c;
    }
    list_.resize(out);
    holes_ = 0;
}

void AnimationSystem::animate(Runtime& rt) {
    float dt = rt.clock().deltaTime();
    walking_ = true;
    // Components that join during the walk (an event showing an object) start next frame.
    std::size_t n = list_.size();
    // Indexing rather than iterators matters here, since a component joining during the walk can
    // reallocate the list.
    for (std::size_t i = 0; i < n; ++i)
        if (AnimatedComponent* c = list_[i]) rt.guarded(*c, "animate", [&] { c->animate(dt); });
    walking_ = false;
    if (holes_) compact();
}

void installAnimation(Runtime& rt) {
    // A second call for the same runtime returns here and adds nothing twice.
    if (rt.subsystem<AnimationSystem>()) return;
    rt.addSubsystem(std::make_unique<AnimationSystem>());
    stateBehaviours(rt);
    registerAnimationAssetLoaders(rt);
}

void registerAnimationTypes(TypeRegistry& r) {
    r.type<Animator>("Animator")
        .field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .field("keepStateOnDisable", &Animator::keepStateOnDisable)
        .operation("setBool", static_cast<void (Animator::*)(const std::string&, bool)>(&Animator::setBool))
        .operation("setFloat",
                   static_cast<void (Animator::*)(const std::string&, float)>(&Animator::setFloat))
        .operation("setInteger",
                   static_cast<void (Animator::*)(const std::string&, int)>(&Animator::setInteger))
        .operation("setTrigger", static_cast<void (Animator::*)(const std::string&)>(&Animator::setTrigger))
        .operation("resetTrigger",
                   static_cast<void (Animator::*)(const std::string&)>(&Animator::resetTrigger))
        .operation("play", static_cast<bool (Animator::*)(const std::string&)>(&Animator::play))
        .operation("rebind", &Animator::rebind);
    // Both forms of play share a name and are told apart by argument count, so an event without an
    // argument starts the first clip.
    r.type<Animation>("Animation")
        .field("clips", &Animation::clips)
        .field("playAutomatically", &Animation::playAutomatically)
        .field("speed", &Animation::speed)
        .operation("play", static_cast<bool (Animation::*)(const std::string&)>(&Animation::play))
        .operation("play", static_cast<bool (Animation::*)()>(&Animation::play))
        .operation("stop", &Animation::stop);
}

} // namespace engine
