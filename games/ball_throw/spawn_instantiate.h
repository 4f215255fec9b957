#pragma once
// spawnInstantiate: the ball-throwing game's field. It holds the field's objects, prepares the field
// when the print comes into view (the opening, a receiver among twelve positions, everything hidden
// until a round starts) and releases the ball on the thrower's animation event `lempar`.

#include "engine/animation/animator.h"
#include "engine/core/component.h"
#include "engine/core/scene_object.h"

#include <vector>

class spawnInstantiate : public engine::Component {
  public:
    static constexpr int kPositions = 12;

    engine::Ref<engine::Transform> Target;                   ///< the receiver
    std::vector<engine::Ref<engine::Transform>> TargetEnemy; ///< the twelve receiver positions
    engine::Ref<engine::Transform> Projectile;               ///< the ball, "proj"
    engine::Ref<engine::Transform> Targetbayangan;           ///< the landing marker
    engine::Ref<engine::Animator> anims;                     ///< the thrower's animator
    engine::Ref<engine::SceneObject> PlayerNfl;              ///< the thrower model
    engine::Ref<engine::SceneObject> PlayerNflOpening;       ///< the opening animation
    static engine::Ref<spawnInstantiate> current;
    static engine::Ref<engine::Transform> myTransform; ///< the throw origin, "trhower"

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;

    /// The thrower's animation event: the ball leaves the hand.
    void lempar();

    /// False when the field lacks a part the game needs (logged once on creation): it stays inert.
    bool ready() const { return ready_; }

  private:
    bool ready_ = false;
};
