#pragma once
// EvasiveManeuver: enemy ships swerve towards the field's centre line now and then. A timer picks a
// sideways target speed (random 1 … `dodge`, towards x = 0) for a random `maneuverTime`, then 0 for a
// random `maneuverWait`; each fixed step the body's x velocity moves towards it by `smoothing`·dt.

#include "engine/core/component.h"
#include "engine/physics/rigidbody.h"

#include <glm/vec2.hpp>

class EvasiveManeuver : public engine::Component {
  public:
    float dodge = 5;
    float smoothing = 7.5f;
    glm::vec2 startWait{0.5f, 1};
    glm::vec2 maneuverTime{1, 2};
    glm::vec2 maneuverWait{1, 2};
    float currentSpeed = 0;
    float targetManeuver = 0;

    void onCreate() override;
    void onEnable() override;
    void onLateFrame() override;
    void onFixedStep() override;

  private:
    engine::Ref<engine::Rigidbody> body_;
    bool dodging_ = false;
    double wait_ = 0; ///< seconds left of the wait before the next swerve, or of the swerve
};
