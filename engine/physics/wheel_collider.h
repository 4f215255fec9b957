#pragma once
// WheelCollider: a suspension wheel of the nearest Rigidbody above it (the car), driven by ray
// casts against the ground. Its object's place relative to the car's object, plus "center",
// is the top of the suspension travel; the car's +z is forward and +y up. Wheels ignore scale.
//
// Scene-file fields: "center", "radius" (0.5), "suspensionDistance" (0.3), "suspensionStiffness"
// (20, spring force per unit of the car's mass), "dampingCompression" (4.4), "dampingRelaxation"
// (2.3), "frictionSlip" (1000). A wheel without a Rigidbody above it does nothing and says so once.

#include "engine/physics/collider.h"

namespace engine {

class WheelCollider final : public Collider {
  public:
    ~WheelCollider() override;

    /// Newton-metres on the axle; positive drives towards the car's +z.
    float motorTorque() const { return motorTorque_; }
    void setMotorTorque(float torque);
    /// Newton-metres resisting the wheel's rolling.
    float brakeTorque() const { return brakeTorque_; }
    void setBrakeTorque(float torque);
    /// Degrees about the car's up axis; positive turns towards +x.
    float steerAngle() const { return steerAngle_; }
    void setSteerAngle(float degrees);

    float radius() const { return radius_; }
    void setRadius(float r) { radius_ = r; }
    /// Travel of the suspension below the wheel's centre at rest.
    float suspensionDistance() const { return suspensionDistance_; }
    void setSuspensionDistance(float d) { suspensionDistance_ = d; }

    /// The wheel's world position and rotation (steering and spin included), for its model;
    /// the object's own pose while the wheel is not on a car.
    void getWorldPose(glm::vec3& position, glm::quat& rotation) const;
    /// True while the wheel touches ground within its suspension travel.
    bool isGrounded() const;

  private:
    friend void registerPhysicsTypes(TypeRegistry& r);
    void sync(PhysicsSpace& space) override;
    void suspend(PhysicsSpace& space, bool suspended) override;
    void release(PhysicsSpace& space) override;
    void removeWheel();

    glm::vec3 center_{0.0f};
    float radius_ = 0.5f;
    float suspensionDistance_ = 0.3f;
    float suspensionStiffness_ = 20.0f;
    float dampingCompression_ = 4.4f;
    float dampingRelaxation_ = 2.3f;
    float frictionSlip_ = 1000.0f;
    float motorTorque_ = 0.0f;
    float brakeTorque_ = 0.0f;
    float steerAngle_ = 0.0f;

    WheelId wheel_;
    BodyId body_; // the car the wheel was made on
    WheelDesc appliedDesc_;
    bool warned_ = false; // "no Rigidbody above" was logged
};

} // namespace engine
