// Ray casts of PhysicsWorld.

#include <cmath>

#include "engine/physics/bullet_convert.h"
#include "engine/physics/finite_checks.h"
#include "engine/physics/physics_world_impl.h"

namespace engine {

using namespace physics_detail;

namespace {

// Bullet's flag for objects that report overlaps without pushing is what marks a trigger here.
bool isTriggerObject(const btCollisionObject* object) {
    return (object->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

/// The nearest hit whose collider is on a layer of the mask.
struct MaskedClosestRay : btCollisionWorld::ClosestRayResultCallback {
    MaskedClosestRay(const PhysicsWorld::Impl& world, const btVector3& from, const btVector3& to,
                     std::uint32_t mask, bool triggers)
        : ClosestRayResultCallback(from, to), world_(world), mask_(mask), triggers_(triggers) {}

    // Turns unwanted triggers away before the exact shape test. Bullet's own group filter is not
    // consulted; layers are judged per hit in addSingleResult.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return triggers_ || !isTriggerObject(object);
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override {
        // A body's children are told apart by the index the compound passes along.
        int child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        ColliderId id = world_.colliderOf(result.m_collisionObject, child);
        const ColliderDesc* desc = world_.descOf(id);
        // The range test also protects the shift, as the mask has bits for layers 0 to 31; layer 3
        // needs bit value 8.
        if (!desc || desc->layer < 0 || desc->layer > 31 || !(mask_ & (1u << desc->layer))) {
            // Returning the old fraction leaves the ray's length as it was, so a collider behind a
            // masked one can still be found.
            return m_closestHitFraction;
        }
        // Bullet reports hits no farther than the closest so far, so the id accepted last belongs
        // to the nearest one.
        hit = id;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }

    ColliderId hit;

  private:
    const PhysicsWorld::Impl& world_;
    std::uint32_t mask_;
    bool triggers_;
};

} // namespace

std::optional<RayHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance, std::uint32_t layerMask,
                                            bool hitTriggers) const {
    // The negated comparison refuses a NaN distance too; an infinite one passes and is capped
    // below.
    if (!finite(ray.origin) || !finite(ray.direction) || !(maxDistance > 0.0f)) return std::nullopt;
    float length = glm::length(ray.direction);
    if (!(length > 0.0f)) return std::nullopt;
    float reach = std::min(maxDistance, kMaxRayDistance);
    // With unit length, reach is a true distance: direction (0, 0, 2) and maxDistance 10 end 10
    // units away, not 20.
    glm::vec3 direction = ray.direction / length;
    btVector3 from = toBt(ray.origin);
    btVector3 to = toBt(ray.origin + direction * reach);

    MaskedClosestRay callback(*impl_, from, to, layerMask, hitTriggers);
    impl_->world->rayTest(from, to, callback);
    if (!callback.hasHit() || !callback.hit) return std::nullopt;

    RayHit hit;
    hit.collider = callback.hit;
    hit.info = impl_->infoOf(callback.hit);
    // The fraction runs from 0 to 1 along the ray: 0.25 of a reach of 100 is 25 units.
    hit.distance = callback.m_closestHitFraction * reach;
    hit.point = ray.origin + direction * hit.distance;
    glm::vec3 normal = toGlm(callback.m_hitNormalWorld);
    // Normalising a zero vector would divide by zero, so it is handed on as zero.
    hit.normal = glm::length(normal) > 0.0f ? glm::normalize(normal) : glm::vec3(0.0f);
    return hit;
}

std::optional<RayHit> PhysicsWorld::pick(const Ray& ray) const {
    return raycast(ray, kMaxRayDistance, kDefaultRaycastMask, true);
}

} // namespace engine
