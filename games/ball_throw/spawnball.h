#pragma once
// spawnball: on each landing zone and on the receiver; judges where the ball arrives (the zone's
// name says what it means: "Target" a goal, "fuballenemy" a miss, "fuballenemylong" too far,
// "fuballenemyWeak" too weak).

#include "engine/core/component.h"

class spawnball : public engine::Component {
  public:
    void onTriggerEnter(engine::Collider& other) override;
};
