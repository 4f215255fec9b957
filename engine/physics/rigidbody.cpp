#include "engine/physics/rigidbody.h"

#include "engine/core/runtime.h"
#include "engine/physics/physics_space.h"
#include "engine/physics/transform_poses.h"

#include <cmath>

namespace engine {

using namespace physics_detail;

namespace {

/// The world loses a fraction of velocity per second; content gives a drag that divides the
/// velocity by (1 + drag · dt) each fixed step. Both agree over a second of steps.
float dampingFromDrag(float drag) {
    if (!(drag > 0.0f)) return 0.0f;
    return 1.0f - std::pow(1.0f + drag * kFixedStep, -1.0f / kFixedStep);
}

Freeze freezeFrom(int flags) {
    Freeze f;
    f.position = {(flags & FreezePositionX) != 0, (flags & FreezePositionY) != 0,
                  (flags & FreezePositionZ) != 0};
    f.rotation = {(flags & FreezeRotationX) != 0, (flags & FreezeRotationY) != 0,
                  (flags & FreezeRotationZ) != 0};
    return f;
}

} // namespace

Rigidbody::~Rigidbody() {
    dropBody();
}

void Rigidbody::onEnable() {
    if (id_ && space_) {
        // Back from being switched off: where the transform is now, at rest, with today's settings.
        Pose now = worldPose(transform());
        space_->world().setBodyPose(id_, now);
        space_->world().setBodyEnabled(id_, true);
        synced_ = now;
        space_->addBody(*this);
        applyFields();
        return;
    }
    ensureBody();
}

void Rigidbody::onDisable() {
    // The body is kept out of the world rather than removed: objects switched off and on in play
    // (pooled copies) must not build their bodies and colliders anew each time.
    if (!space_ || !id_) return;
    space_->dropBody(*this);
    space_->world().setBodyEnabled(id_, false);
}

BodyId Rigidbody::ensureBody() {
    if (id_ || !isActiveAndEnabled() || isBeingDestroyed()) return id_;
    if (!space_) space_ = PhysicsSpace::of(runtime());
    applied_ = fields();
    BodyDesc desc;
    desc.name = object().name();
    desc.pose = worldPose(transform());
    desc.mass = mass_;
    desc.kinematic = isKinematic_;
    desc.useGravity = useGravity_;
    desc.linearDamping = dampingFromDrag(drag_);
    desc.angularDamping = dampingFromDrag(angularDrag_);
    desc.freeze = freezeFrom(constraints_);
    try {
        id_ = space_->world().createBody(desc);
    } catch (const std::invalid_argument& e) {
        Log::write(std::string(e.what()) + " (object '" + object().path() + "')");
        return {};
    }
    synced_ = desc.pose;
    space_->addBody(*this);
    return id_;
}

void Rigidbody::dropBody() {
    if (!space_ || !id_) return;
    space_->dropBody(*this);
    // The body's colliders go with it; their components place themselves again at the next sync.
    space_->world().removeBody(id_);
    id_ = {};
}

void Rigidbody::applyFields() {
    Fields want = fields();
    if (!id_ || want == applied_) return;
    PhysicsWorld& world = space_->world();
    // Kinematic first: switching stops the body, and the settings below then apply to what it became.
    if (want.isKinematic != applied_.isKinematic) world.setKinematic(id_, want.isKinematic);
    if (want.mass != applied_.mass) world.setMass(id_, want.mass);
    if (want.useGravity != applied_.useGravity) world.setUseGravity(id_, want.useGravity);
    if (want.constraints != applied_.constraints) world.setFreeze(id_, freezeFrom(want.constraints));
    if (want.drag != applied_.drag || want.angularDrag != applied_.angularDrag)
        world.setDamping(id_, dampingFromDrag(want.drag), dampingFromDrag(want.angularDrag));
    applied_ = want;
}

void Rigidbody::sync() {
    if (!id_) return;
    applyFields();
    Pose now = worldPose(transform());
    if (samePose(now, synced_)) return;
    if (isKinematic_)
        space_->world().moveKinematic(id_, now);
    else
        space_->world().setBodyPose(id_, now);
    synced_ = now;
}

void Rigidbody::writeBack() {
    if (!id_ || isKinematic_) return;
    Pose pose = space_->world().bodyPose(id_);
    Transform& t = transform();
    t.setPosition(pose.position);
    t.setRotation(pose.rotation);
    // What the transform made of it, so that only a script's move reads as a teleport.
    synced_ = worldPose(t);
}

void Rigidbody::setMass(float kg) {
    mass_ = kg;
    applyFields();
}

void Rigidbody::setDrag(float d) {
    drag_ = d;
    applyFields();
}

void Rigidbody::setAngularDrag(float d) {
    angularDrag_ = d;
    applyFields();
}

void Rigidbody::setUseGravity(bool on) {
    useGravity_ = on;
    applyFields();
}

void Rigidbody::setKinematic(bool on) {
    isKinematic_ = on;
    applyFields();
}

void Rigidbody::setConstraints(int flags) {
    constraints_ = flags;
    applyFields();
}

void Rigidbody::setFreezeRotation(bool on) {
    constraints_ = on ? constraints_ | FreezeRotation : constraints_ & ~FreezeRotation;
    applyFields();
}

glm::vec3 Rigidbody::velocity() const {
    return id_ ? space_->world().velocity(id_) : glm::vec3(0.0f);
}

void Rigidbody::setVelocity(glm::vec3 v) {
    if (ensureBody()) space_->world().setVelocity(id_, v);
}

glm::vec3 Rigidbody::angularVelocity() const {
    return id_ ? space_->world().angularVelocity(id_) : glm::vec3(0.0f);
}

void Rigidbody::setAngularVelocity(glm::vec3 v) {
    if (ensureBody()) space_->world().setAngularVelocity(id_, v);
}

void Rigidbody::addForce(glm::vec3 force, ForceMode mode) {
    if (!ensureBody()) return;
    PhysicsWorld& world = space_->world();
    float mass = world.mass(id_);
    switch (mode) {
    case ForceMode::Force:
        world.addForce(id_, force);
        break;
    case ForceMode::Acceleration:
        world.addForce(id_, force * mass);
        break;
    case ForceMode::Impulse:
        world.addImpulse(id_, force);
        break;
    case ForceMode::VelocityChange:
        world.addImpulse(id_, force * mass);
        break;
    }
}

void Rigidbody::addTorque(glm::vec3 torque) {
    if (ensureBody()) space_->world().addTorque(id_, torque);
}

} // namespace engine
