#pragma once
// ThrowSimulation: a stand-alone ballistic throw. While the primary pointer is held, a throw starts
// (one at a time): after 1.5 s `Projectile` flies from this object to `Target`, then 1 s passes.

#include "engine/core/component.h"
#include "engine/core/transform.h"

class ThrowSimulation : public engine::Component {
  public:
    engine::Ref<engine::Transform> Target;
    float firingAngle = 45;
    float gravity = 9.8f;
    engine::Ref<engine::Transform> Projectile;
    engine::Ref<engine::Transform> myTransform;

    void onCreate() override;
    void onFrame() override;
    void onDisable() override;

  private:
    engine::Task throwOnce();
    bool throwing_ = false;
};
