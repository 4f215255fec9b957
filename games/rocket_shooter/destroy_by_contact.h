#pragma once
// DestroyByContact: on every hazard and enemy shot. Whatever enters its trigger, except the boundary,
// other hazards and pick-ups, destroys both and adds `scoreValue`; hitting the ship ends the round,
// and an "Enemy Ship…" downed by a "Bolt" counts towards the win.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

class GameControlllerRocket;

class DestroyByContact : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> explosion;
    engine::Ref<engine::SceneObject> playerExplosion;
    int scoreValue = 10;
    engine::Ref<GameControlllerRocket> gameController;

    void onCreate() override;
    void onTriggerEnter(engine::Collider& other) override;
};
