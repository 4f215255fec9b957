#include "engine/physics/wheel_collider.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/rigidbody.h"
#include "engine/physics/transform_poses.h"

#include <glm/geometric.hpp>

#include <stdexcept>

namespace engine {

using namespace physics_detail;

namespace {

// The mount is worked out again at every sync through the car's scale, which is read off its
// turned world matrix and so wobbles in the last bits as the car turns; a wheel made again for
// that would lose its contact and spin at every step.
bool sameMount(glm::vec3 a, glm::vec3 b) {
    return glm::distance(a, b) <= 1e-5f * (1.0f + glm::length(a));
}

bool sameWheel(const WheelDesc& a, const WheelDesc& b) {
    return sameMount(a.center, b.center) && a.radius == b.radius && a.suspensionDistance == b.suspensionDistance &&
           a.suspensionStiffness == b.suspensionStiffness && a.dampingCompression == b.dampingCompression &&
           a.dampingRelaxation == b.dampingRelaxation && a.frictionSlip == b.frictionSlip &&
           a.rollInfluence == b.rollInfluence && a.maxSuspensionForce == b.maxSuspensionForce;
}

} // namespace

WheelCollider::~WheelCollider() {
    removeWheel();
}

void WheelCollider::removeWheel() {
    if (space_ && wheel_ && space_->world().contains(body_)) space_->world().removeWheel(wheel_);
    wheel_ = {};
    body_ = {};
}

void WheelCollider::sync(PhysicsSpace& space) {
    Rigidbody* car = attachedRigidbody();
    BodyId body = car ? car->ensureBody() : BodyId{};
    if (!body) {
        removeWheel();
        if (!warned_) Log::write("WheelCollider on '" + object().path() + "' has no Rigidbody above it");
        warned_ = true;
        return;
    }
    warned_ = false;
    WheelDesc want;
    want.radius = radius_;
    want.suspensionDistance = suspensionDistance_;
    want.suspensionStiffness = suspensionStiffness_;
    want.dampingCompression = dampingCompression_;
    want.dampingRelaxation = dampingRelaxation_;
    want.frictionSlip = frictionSlip_;
    Pose place = poseInBody(car->transform(), transform());
    want.center = place.position + place.rotation * center_;
    // Handles are never reused, so a car made again (hidden and shown) reads as another body.
    bool placed = wheel_ && body_ == body && space.world().contains(body);
    if (placed && sameWheel(want, appliedDesc_)) return;
    removeWheel();
    appliedDesc_ = want;
    wheel_ = space.world().createWheel(body, want);
    body_ = body;
    space.world().setMotorTorque(wheel_, motorTorque_);
    space.world().setBrakeTorque(wheel_, brakeTorque_);
    space.world().setSteerAngle(wheel_, steerAngle_);
}

void WheelCollider::suspend(PhysicsSpace&, bool suspended) {
    // The vehicle has no switch for one wheel; a wheel taken out is made again when it comes back.
    if (suspended) removeWheel();
}

void WheelCollider::release(PhysicsSpace&) {
    removeWheel();
}

void WheelCollider::setMotorTorque(float torque) {
    motorTorque_ = torque;
    if (wheel_) space_->world().setMotorTorque(wheel_, torque);
}

void WheelCollider::setBrakeTorque(float torque) {
    brakeTorque_ = torque;
    if (wheel_) space_->world().setBrakeTorque(wheel_, torque);
}

void WheelCollider::setSteerAngle(float degrees) {
    steerAngle_ = degrees;
    if (wheel_) space_->world().setSteerAngle(wheel_, degrees);
}

void WheelCollider::getWorldPose(glm::vec3& position, glm::quat& rotation) const {
    Pose pose = wheel_ && space_->world().contains(body_) ? space_->world().wheelPose(wheel_)
                                                          : worldPose(transform());
    position = pose.position;
    rotation = pose.rotation;
}

bool WheelCollider::isGrounded() const {
    return wheel_ && space_->world().isGrounded(wheel_);
}

} // namespace engine
