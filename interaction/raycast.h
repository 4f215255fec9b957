#pragma once
// raycast: once `startInt` is set, a held primary pointer (the first touch on a phone) moves the
// character `thingkerbell` to the point of a collider tagged "Plane" under it (a ray from the main
// camera, 100 units long), switching the character from its idle form thinkerbelll[0] to its
// interactive form thinkerbelll[1] on the first hit. startInteraction (an animator state behaviour)
// sets `startInt` on the raycast of "planeRaycast" when its state is entered.

#include "engine/animation/state_behaviour_registry.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <vector>

class raycast : public engine::Component {
  public:
    engine::Ref<engine::Transform> thingkerbell;
    bool startInt = false;
    std::vector<engine::Ref<engine::SceneObject>> thinkerbelll; ///< 0 idle form, 1 interactive form

    void onFrame() override;
    /// Switches from the idle form to the interactive one (content calls it).
    void startInteraction();
};

class startInteraction : public engine::AnimatorStateBehaviour {
  public:
    engine::Ref<raycast> think;

    void onStateEnter(engine::AnimatorInstance& animator, const engine::StateInfo& state, int layer) override;
};
