// Rigid bodies of PhysicsWorld.

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/finite_checks.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

using namespace physics_detail;

namespace {

// Bullet takes a mass of zero for a static body, so zero or negative masses are lifted to this.
constexpr float kMinMass = 0.0001f;

// Bullet multiplies motion by these factors, so 0 blocks an axis and 1 leaves it free: frozen
// (false, true, false) gives (1, 0, 1).
btVector3 freeAxes(glm::bvec3 frozen) {
    return {frozen.x ? 0.0f : 1.0f, frozen.y ? 0.0f : 1.0f, frozen.z ? 0.0f : 1.0f};
}

/// The compound's own estimate treats every body as its bounding box. Most bodies carry one collider,
/// whose exact inertia (moved to the body origin) lets a ball roll like a ball.
btVector3 inertiaOf(const btCompoundShape& compound, float mass) {
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    // Bullet turns a zero inertia into a zero inverse inertia, so a body without solid colliders
    // does not react to torque.
    if (compound.getNumChildShapes() == 0) return inertia;
    const btTransform& local = compound.getChildTransform(0);
    btQuaternion turn = local.getRotation();
    // A quaternion and its negative are the same turn, so w close to 1 or to -1 both mean
    // unturned.
    bool unturned = std::abs(std::abs(turn.getW()) - 1.0f) < 1e-6f;
    // The child's inertia is given about its own axes, which match the body's only when it is
    // unturned; other cases use the compound's estimate.
    if (compound.getNumChildShapes() > 1 || !unturned) {
        compound.calculateLocalInertia(mass, inertia);
        return inertia;
    }
    compound.getChildShape(0)->calculateLocalInertia(mass, inertia);
    const btVector3& d = local.getOrigin();
    // Parallel-axis shift: mass 2 at offset (0, 1, 0) adds 2 about x and z and nothing about y.
    return inertia + mass * btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(),
                                      d.x() * d.x() + d.y() * d.y());
}

} // namespace

btTransform PhysicsWorld::Impl::bodyTransform(const BodyRecord& body) const {
    // A kinematic body's pose is what it was last told to be, even before the step takes it there.
    if (body.desc.kinematic) {
        btTransform t;
        body.motion->getWorldTransform(t);
        return t;
    }
    return body.rigid->getWorldTransform();
}

// Bullet passes a change of world gravity on to bodies without this flag, so the flag decides
// whether a body follows the world.
void PhysicsWorld::Impl::applyGravity(BodyRecord& body) {
    auto& rigid = *body.rigid;
    if (body.desc.useGravity && !body.desc.kinematic) {
        rigid.setFlags(rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rigid.setGravity(world->getGravity());
    } else {
        rigid.setFlags(rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // The flag alone would leave a pull that was set earlier in force, so it is zeroed as
        // well.
        rigid.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
}

void PhysicsWorld::Impl::applyMassProps(BodyRecord& body) {
    auto& rigid = *body.rigid;
    // setMassProps sets or clears the static flag itself, so the flags are read after it.
    if (body.desc.kinematic) {
        // No force or contact moves a body of zero mass. desc.mass keeps the real value for when
        // the body becomes dynamic again.
        rigid.setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
        rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        rigid.setMassProps(body.desc.mass, inertiaOf(*body.compound, body.desc.mass));
        rigid.setCollisionFlags(rigid.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    // setMassProps changes the local inverse inertia; the world-space one that impulses use has to
    // be derived from it again.
    rigid.updateInertiaTensor();
    rigid.setLinearFactor(freeAxes(body.desc.freeze.position));
    rigid.setAngularFactor(freeAxes(body.desc.freeze.rotation));
    rigid.setDamping(body.desc.linearDamping, body.desc.angularDamping);
    // Comes after setMassProps because Bullet stores the pull as a force, worked out from the mass
    // at that time.
    applyGravity(body);
}

void PhysicsWorld::Impl::removeBodyFromWorld(BodyRecord& body) {
    if (body.rigid->isInWorld()) world->removeRigidBody(body.rigid.get());
}

// Does nothing for a suspended body or one already in the world, so callers need not check either.
void PhysicsWorld::Impl::addBodyToWorld(BodyRecord& body) {
    if (body.suspended || body.rigid->isInWorld()) return;
    // By default Bullet filters static and kinematic bodies so that they do not pair with one
    // another; passing both filters lifts that.
    world->addRigidBody(body.rigid.get(), btBroadphaseProxy::AllFilter, btBroadphaseProxy::AllFilter);
    // Adding resets the pull for bodies the library takes for static; ours keep their own.
    applyGravity(body);
}

void PhysicsWorld::Impl::rebuildBody(BodyRecord& body) {
    // Leaving the world drops the body's pairs, so none keeps a stale child index; touching pairs are
    // found again in the next step and carry on without an exit.
    removeBodyFromWorld(body);
    // Bullet moves the last child into a removed slot, so going from the back keeps the remaining
    // indices valid.
    for (int i = body.compound->getNumChildShapes() - 1; i >= 0; --i)
        body.compound->removeChildShapeByIndex(i);
    body.solids.clear();
    for (ColliderId id : body.colliders) {
        auto* c = findCollider(id);
        // A trigger inside the compound would push like any other child, so just live, solid
        // colliders go in.
        if (!c || !c->live || c->desc.trigger) continue;
        // The centre is an offset in the collider's own frame, so the pose turns it before moving
        // it.
        btTransform local =
            toBt(c->desc.pose) * btTransform(btQuaternion::getIdentity(), toBt(c->desc.center));
        body.compound->addChildShape(local, c->built.shape.get());
        // Pushed in step with addChildShape, so entry i of `solids` belongs to child i of the
        // compound even where colliders were skipped.
        body.solids.push_back(id);
    }
    // Inertia depends on the children just added, and the static and kinematic flags must be
    // settled before Bullet takes the body in.
    applyMassProps(body);
    addBodyToWorld(body);
}

// Moves the separate world objects of the body's live colliders to its current pose. Needed after
// each direct change of pose, since these objects do not follow by themselves.
void PhysicsWorld::Impl::followBody(BodyRecord& body) {
    for (ColliderId id : body.colliders) {
        auto* c = findCollider(id);
        if (!c || !c->object || !c->live) continue;
        c->object->setWorldTransform(colliderTransform(*c));
        // Queries between steps go through the broadphase bounds, which must move along.
        world->updateSingleAabb(c->object.get());
    }
}

BodyId PhysicsWorld::createBody(const BodyDesc& desc) {
    // Thrown before a handle is used or anything is stored, so a refused body leaves nothing
    // behind.
    if (!finite(desc.pose)) throw std::invalid_argument(bodyLabel(desc.name).text() + ": pose is not finite");
    // On the heap, so the address given to Bullet as user pointer stays valid when the map takes
    // ownership.
    auto record = std::make_unique<BodyRecord>();
    auto& body = *record;
    body.id = BodyId{impl_->nextHandle++};
    body.desc = desc;
    body.desc.mass = std::max(desc.mass, kMinMass);
    body.desc.linearDamping = std::clamp(desc.linearDamping, 0.0f, 1.0f);
    body.desc.angularDamping = std::clamp(desc.angularDamping, 0.0f, 1.0f);
    body.compound = std::make_unique<btCompoundShape>();
    body.motion = std::make_unique<btDefaultMotionState>(toBt(desc.pose));
    // Inertia is left at its zero default here; applyMassProps sets the mass properties once the
    // record is stored.
    btRigidBody::btRigidBodyConstructionInfo info(body.desc.mass, body.motion.get(), body.compound.get());
    body.rigid = std::make_unique<btRigidBody>(info);
    body.rigid->setUserPointer(&body);
    body.rigid->setUserIndex(static_cast<int>(ObjectRole::Body));
    // Sleeping bodies stop reporting stays and miss gravity changes; a phone scene is small enough.
    body.rigid->forceActivationState(DISABLE_DEACTIVATION);
    impl_->bodies.emplace(body.id.value, std::move(record));
    impl_->applyMassProps(body);
    impl_->addBodyToWorld(body);
    return body.id;
}

void PhysicsWorld::removeBody(BodyId id) {
    auto* body = impl_->findBody(id);
    if (!body) return;
    // Walks a copy, so the loop holds even if removeCollider takes entries out of the body's list.
    for (ColliderId c : std::vector<ColliderId>(body->colliders))
        removeCollider(c);
    for (WheelId w : body->wheels)
        impl_->wheels.erase(w.value);
    body->wheels.clear();
    // Vehicle and world are dealt with while the record exists: erasing it frees the rigid body,
    // which Bullet knows by plain pointer.
    impl_->rebuildVehicle(*body);
    impl_->removeBodyFromWorld(*body);
    impl_->bodies.erase(id.value);
}

void PhysicsWorld::setBodyEnabled(BodyId id, bool enabled) {
    auto* body = impl_->findBody(id);
    // `suspended` is the opposite of `enabled`, so unequal values mean the body is already in the
    // wanted state.
    if (!body || body->suspended != enabled) return;
    body->suspended = !enabled;
    if (!enabled) {
        for (ColliderId c : body->colliders)
            if (auto* record = impl_->findCollider(c)) impl_->detach(*record);
        impl_->removeBodyFromWorld(*body);
        return;
    }
    // The body comes back at rest, without the speed or gathered forces it had when it was
    // suspended.
    body->rigid->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->rigid->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->rigid->clearForces();
    for (ColliderId c : body->colliders)
        if (auto* record = impl_->findCollider(c)) impl_->attach(*record);
    // Also puts the body back into the world, which works because `suspended` was cleared above.
    impl_->rebuildBody(*body);
}

bool PhysicsWorld::isBodyEnabled(BodyId id) const {
    auto* body = impl_->findBody(id);
    return body && !body->suspended;
}

bool PhysicsWorld::contains(BodyId id) const {
    return impl_->findBody(id) != nullptr;
}

Pose PhysicsWorld::bodyPose(BodyId id) const {
    auto* body = impl_->findBody(id);
    return body ? toPose(impl_->bodyTransform(*body)) : Pose{};
}

// Teleports the body. Its velocities are not touched, so a moving dynamic body carries on from the
// new place.
void PhysicsWorld::setBodyPose(BodyId id, const Pose& pose) {
    auto* body = impl_->findBody(id);
    if (!body) return;
    if (!acceptFinite(finite(pose), "pose", bodyLabel(body->desc.name))) return;
    btTransform t = toBt(pose);
    // Both copies of the pose are written, because bodyTransform reads the motion state for
    // kinematic bodies and the rigid body for others.
    body->motion->setWorldTransform(t);
    body->rigid->setCenterOfMassTransform(t);
    if (body->rigid->isInWorld()) impl_->world->updateSingleAabb(body->rigid.get());
    impl_->followBody(*body);
}

void PhysicsWorld::moveKinematic(BodyId id, const Pose& pose) {
    auto* body = impl_->findBody(id);
    if (!body) return;
    if (!acceptFinite(finite(pose), "pose", bodyLabel(body->desc.name))) return;
    // Bullet reads the motion state during a step for kinematic bodies only, so any other body is
    // placed at once.
    if (!body->desc.kinematic) {
        setBodyPose(id, pose);
        return;
    }
    // The step reads the motion state and derives the velocity that carries the body there.
    body->motion->setWorldTransform(toBt(pose));
    impl_->followBody(*body);
}

glm::vec3 PhysicsWorld::velocity(BodyId id) const {
    auto* body = impl_->findBody(id);
    return body ? toGlm(body->rigid->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setVelocity(BodyId id, glm::vec3 v) {
    auto* body = impl_->findBody(id);
    if (!body || !acceptFinite(finite(v), "velocity", bodyLabel(body->desc.name))) return;
    // A kinematic body's velocity comes from its moves, so a value given here is dropped.
    if (!body->desc.kinematic) body->rigid->setLinearVelocity(toBt(v));
}

glm::vec3 PhysicsWorld::angularVelocity(BodyId id) const {
    auto* body = impl_->findBody(id);
    return body ? toGlm(body->rigid->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::setAngularVelocity(BodyId id, glm::vec3 v) {
    auto* body = impl_->findBody(id);
    if (!body || !acceptFinite(finite(v), "angular velocity", bodyLabel(body->desc.name))) return;
    if (!body->desc.kinematic) body->rigid->setAngularVelocity(toBt(v));
}

void PhysicsWorld::addForce(BodyId id, glm::vec3 force) {
    auto* body = impl_->findBody(id);
    if (!body || !acceptFinite(finite(force), "force", bodyLabel(body->desc.name))) return;
    // Bullet gathers forces until the step applies them, so the effect depends on the step's
    // length.
    if (!body->desc.kinematic) body->rigid->applyCentralForce(toBt(force));
}

void PhysicsWorld::addImpulse(BodyId id, glm::vec3 impulse) {
    auto* body = impl_->findBody(id);
    if (!body || !acceptFinite(finite(impulse), "impulse", bodyLabel(body->desc.name))) return;
    // Changes the velocity at once, without waiting for a step: impulse 6 on mass 2 adds 3 to the
    // speed.
    if (!body->desc.kinematic) body->rigid->applyCentralImpulse(toBt(impulse));
}

void PhysicsWorld::addTorque(BodyId id, glm::vec3 torque) {
    auto* body = impl_->findBody(id);
    if (!body || !acceptFinite(finite(torque), "torque", bodyLabel(body->desc.name))) return;
    if (!body->desc.kinematic) body->rigid->applyTorque(toBt(torque));
}

float PhysicsWorld::mass(BodyId id) const {
    auto* body = impl_->findBody(id);
    // For a kinematic body this is the stored mass, not the zero that Bullet was given.
    return body ? body->desc.mass : 0.0f;
}

void PhysicsWorld::setMass(BodyId id, float value) {
    auto* body = impl_->findBody(id);
    if (!body) return;
    body->desc.mass = std::max(value, kMinMass);
    // Inertia grows with the mass, so the whole set is worked out again; for a kinematic body the
    // new mass is just stored.
    impl_->applyMassProps(*body);
}

bool PhysicsWorld::isKinematic(BodyId id) const {
    auto* body = impl_->findBody(id);
    return body && body->desc.kinematic;
}

void PhysicsWorld::setKinematic(BodyId id, bool kinematic) {
    auto* body = impl_->findBody(id);
    if (!body || body->desc.kinematic == kinematic) return;
    // Read before the flag changes, because bodyTransform chooses its source by that flag.
    btTransform pose = impl_->bodyTransform(*body);
    // Bullet sorts a body by its static and kinematic flags when it is added, so it must be out
    // while they change.
    impl_->removeBodyFromWorld(*body);
    body->desc.kinematic = kinematic;
    body->motion->setWorldTransform(pose);
    body->rigid->setCenterOfMassTransform(pose);
    body->rigid->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->rigid->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body->rigid->clearForces();
    impl_->applyMassProps(*body);
    impl_->addBodyToWorld(*body);
    impl_->followBody(*body);
}

bool PhysicsWorld::usesGravity(BodyId id) const {
    auto* body = impl_->findBody(id);
    // Tells the stored setting, which may be true for a kinematic body although applyGravity gives
    // it no pull.
    return body && body->desc.useGravity;
}

void PhysicsWorld::setUseGravity(BodyId id, bool on) {
    auto* body = impl_->findBody(id);
    if (!body) return;
    body->desc.useGravity = on;
    impl_->applyGravity(*body);
}

void PhysicsWorld::setFreeze(BodyId id, const Freeze& freeze) {
    auto* body = impl_->findBody(id);
    if (!body) return;
    // Stored as well, because applyMassProps sets both factors again from the description.
    body->desc.freeze = freeze;
    body->rigid->setLinearFactor(freeAxes(freeze.position));
    body->rigid->setAngularFactor(freeAxes(freeze.rotation));
}

void PhysicsWorld::setDamping(BodyId id, float linear, float angular) {
    auto* body = impl_->findBody(id);
    if (!body ||
        !acceptFinite(std::isfinite(linear) && std::isfinite(angular), "damping", bodyLabel(body->desc.name)))
        return;
    // Bullet takes damping as the share of velocity lost in one second: 0.25 leaves three
    // quarters, and 1 stops the body.
    body->desc.linearDamping = std::clamp(linear, 0.0f, 1.0f);
    body->desc.angularDamping = std::clamp(angular, 0.0f, 1.0f);
    body->rigid->setDamping(body->desc.linearDamping, body->desc.angularDamping);
}

} // namespace engine
