#pragma once
// Physics: the static-style calls app code makes on the physics of the current runtime.
//
//   auto ray = engine::Physics::screenPointToRay(rt.input().pointerPosition());
//   engine::RaycastHit hit;
//   if (ray && engine::Physics::raycast(ray->origin, ray->direction, 100, hit)
//       && hit.collider->object().compareTag("Plane")) { ... hit.point ... }
//
// Queries see every change made so far: fields and transforms are handed to the world first.

#include "engine/physics/collision.h"
#include "engine/physics/physics_types.h"

#include <optional>

namespace engine {

struct Physics {
    /// The nearest collider along the ray within maxDistance on a layer of the mask, triggers
    /// included unless hitTriggers is false. Fills `hit` and returns true when something is hit.
    static bool raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance, RaycastHit& hit,
                        std::uint32_t layerMask = kDefaultRaycastMask, bool hitTriggers = true);
    static bool raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kMaxRayDistance,
                        std::uint32_t layerMask = kDefaultRaycastMask, bool hitTriggers = true);
    /// The main camera's ray through a screen point (pixels, origin bottom-left); nullopt while
    /// no main camera is published (see main_camera.h).
    static std::optional<Ray> screenPointToRay(glm::vec2 screenPoint);
    /// The world's gravity, (0, -9.81, 0) at first; a change pulls every body at once.
    static glm::vec3 gravity();
    static void setGravity(glm::vec3 gravity);
};

} // namespace engine
