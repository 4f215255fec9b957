// Wheels of PhysicsWorld: one raycast vehicle per body that has wheels.

#include <cmath>
#include <stdexcept>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/finite_checks.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

using namespace physics_detail;

namespace {

// The suspension hangs down the body's -y; the axle is chosen so that the rolling direction the
// vehicle derives from it is the body's +z.
const btVector3 kWheelDown(0.0f, -1.0f, 0.0f);
const btVector3 kWheelAxle(-1.0f, 0.0f, 0.0f);

/// The nearest solid collider along the ray, skipping triggers and the car itself.
struct SolidClosestRay : btCollisionWorld::ClosestRayResultCallback {
    SolidClosestRay(const btVector3& from, const btVector3& to, const btCollisionObject& skip)
        : ClosestRayResultCallback(from, to), skip_(skip) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return object != &skip_ && object->hasContactResponse();
    }

  private:
    const btCollisionObject& skip_;
};

std::string wheelLabel(WheelId id) {
    return "wheel " + std::to_string(id.value);
}

float safeRadius(const WheelDesc& desc) {
    return std::max(std::abs(desc.radius), 0.001f);
}

} // namespace

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    SolidClosestRay callback(from, to, chassis_);
    world_.rayTest(from, to, callback);
    if (!callback.hasHit()) return nullptr;
    result.m_hitPointInWorld = callback.m_hitPointWorld;
    result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    result.m_distFraction = callback.m_closestHitFraction;
    // The vehicle only tests this for null; it treats all ground as fixed.
    return const_cast<btCollisionObject*>(callback.m_collisionObject);
}

void PhysicsWorld::Impl::rebuildVehicle(BodyRecord& body) {
    // The vehicle cannot drop a wheel, so it is made again from the wheels that remain.
    if (body.vehicle) {
        world->removeAction(body.vehicle.get());
        body.vehicle.reset();
        body.raycaster.reset();
    }
    if (body.wheels.empty()) return;
    body.raycaster = std::make_unique<WheelRaycaster>(*world, *body.rigid);
    btRaycastVehicle::btVehicleTuning tuning;
    body.vehicle = std::make_unique<btRaycastVehicle>(tuning, body.rigid.get(), body.raycaster.get());
    body.vehicle->setCoordinateSystem(0, 1, 2);
    world->addAction(body.vehicle.get());
    int index = 0;
    for (WheelId id : body.wheels) {
        WheelRecord& wheel = wheels.at(id.value);
        const WheelDesc& d = wheel.desc;
        float travel = std::abs(d.suspensionDistance);
        btWheelInfo& info = body.vehicle->addWheel(toBt(d.center), kWheelDown, kWheelAxle, travel,
                                                   safeRadius(d), tuning, false);
        info.m_suspensionStiffness = d.suspensionStiffness;
        info.m_wheelsDampingCompression = d.dampingCompression;
        info.m_wheelsDampingRelaxation = d.dampingRelaxation;
        info.m_frictionSlip = d.frictionSlip;
        info.m_rollInfluence = d.rollInfluence;
        info.m_maxSuspensionForce = d.maxSuspensionForce;
        info.m_maxSuspensionTravelCm = travel * 100.0f;
        wheel.index = index++;
    }
}

void PhysicsWorld::Impl::applyWheelInputs(float dt) {
    for (auto& [id, wheel] : wheels) {
        auto* body = findBody(wheel.body);
        if (!body || !body->vehicle) continue;
        float radius = safeRadius(wheel.desc);
        body->vehicle->applyEngineForce(wheel.motorTorque / radius, wheel.index);
        // The vehicle takes braking as the most rolling impulse a wheel may spend in one step.
        body->vehicle->setBrake(std::abs(wheel.brakeTorque) / radius * dt, wheel.index);
        body->vehicle->setSteeringValue(glm::radians(wheel.steerDegrees), wheel.index);
    }
}

WheelId PhysicsWorld::createWheel(BodyId bodyId, const WheelDesc& desc) {
    auto* body = impl_->findBody(bodyId);
    if (!body) throw std::invalid_argument("wheel: body " + std::to_string(bodyId.value) + " does not exist");
    WheelRecord wheel;
    wheel.id = WheelId{impl_->nextHandle++};
    wheel.body = bodyId;
    wheel.desc = desc;
    impl_->wheels.emplace(wheel.id.value, wheel);
    body->wheels.push_back(wheel.id);
    impl_->rebuildVehicle(*body);
    return wheel.id;
}

void PhysicsWorld::removeWheel(WheelId id) {
    auto* wheel = impl_->findWheel(id);
    if (!wheel) return;
    auto* body = impl_->findBody(wheel->body);
    impl_->wheels.erase(id.value);
    if (!body) return;
    std::erase(body->wheels, id);
    impl_->rebuildVehicle(*body);
}

void PhysicsWorld::setMotorTorque(WheelId id, float torque) {
    auto* wheel = impl_->findWheel(id);
    if (wheel && acceptFinite(std::isfinite(torque), "motor torque", wheelLabel(id)))
        wheel->motorTorque = torque;
}

void PhysicsWorld::setBrakeTorque(WheelId id, float torque) {
    auto* wheel = impl_->findWheel(id);
    if (wheel && acceptFinite(std::isfinite(torque), "brake torque", wheelLabel(id)))
        wheel->brakeTorque = torque;
}

void PhysicsWorld::setSteerAngle(WheelId id, float degrees) {
    auto* wheel = impl_->findWheel(id);
    if (wheel && acceptFinite(std::isfinite(degrees), "steering angle", wheelLabel(id)))
        wheel->steerDegrees = degrees;
}

float PhysicsWorld::steerAngle(WheelId id) const {
    auto it = impl_->wheels.find(id.value);
    return it == impl_->wheels.end() ? 0.0f : it->second.steerDegrees;
}

float PhysicsWorld::motorTorque(WheelId id) const {
    auto it = impl_->wheels.find(id.value);
    return it == impl_->wheels.end() ? 0.0f : it->second.motorTorque;
}

Pose PhysicsWorld::wheelPose(WheelId id) const {
    auto* wheel = impl_->findWheel(id);
    auto* body = wheel ? impl_->findBody(wheel->body) : nullptr;
    if (!body || !body->vehicle) return {};
    // Working out the pose marks the wheel as off the ground until the next step's ray cast;
    // asking where a wheel is must not change whether it touches the ground.
    btWheelInfo& info = body->vehicle->getWheelInfo(wheel->index);
    const bool inContact = info.m_raycastInfo.m_isInContact;
    body->vehicle->updateWheelTransform(wheel->index, false);
    info.m_raycastInfo.m_isInContact = inContact;
    return toPose(info.m_worldTransform);
}

bool PhysicsWorld::isGrounded(WheelId id) const {
    auto* wheel = impl_->findWheel(id);
    auto* body = wheel ? impl_->findBody(wheel->body) : nullptr;
    if (!body || !body->vehicle) return false;
    return body->vehicle->getWheelInfo(wheel->index).m_raycastInfo.m_isInContact;
}

} // namespace engine
