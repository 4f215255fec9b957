/*
 * Forwards the static calls to the physics space of the current runtime, looked up afresh for
 * every call. Ray casts sync the space first, while gravity goes straight to the world.
 */
#include "engine/physics/physics.h"

#include "engine/core/runtime.h"
#include "engine/physics/physics_space.h"

namespace engine {

namespace {

PhysicsSpace& currentSpace() {
    // The reference relies on the runtime's physics system keeping the space alive after this
    // call.
    return *PhysicsSpace::of(Runtime::current());
}

} // namespace

bool Physics::raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                      std::uint32_t layerMask, bool hitTriggers) {
    PhysicsSpace& space = currentSpace();
    space.sync();
    auto found = space.world().raycast({origin, direction}, maxDistance, layerMask, hitTriggers);
    // The world answers with an id, which leads to a component only while its owner is still
    // known; otherwise this counts as a miss and `hit` stays untouched.
    Collider* collider = found ? space.colliderOf(found->collider) : nullptr;
    if (!collider) return false;
    hit = {collider, found->point, found->normal, found->distance};
    return true;
}

bool Physics::raycast(const Ray& ray, RaycastHit& hit, float maxDistance, std::uint32_t layerMask,
                      bool hitTriggers) {
    return raycast(ray.origin, ray.direction, maxDistance, hit, layerMask, hitTriggers);
}

std::optional<Ray> Physics::screenPointToRay(glm::vec2 screenPoint) {
    Runtime& rt = Runtime::current();
    return PhysicsSpace::of(rt)->screenPointToRay(rt, screenPoint);
}

glm::vec3 Physics::gravity() {
    return currentSpace().world().gravity();
}

void Physics::setGravity(glm::vec3 gravity) {
    currentSpace().world().setGravity(gravity);
}

} // namespace engine
