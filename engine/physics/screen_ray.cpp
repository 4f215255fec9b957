/*
 * Turns a screen point into a world-space ray by unprojecting it onto the near and far planes and
 * joining the two results. Pixels are first divided down to 0..1, and input that yields no usable
 * ray falls back to the camera's forward ray.
 */
#include "engine/physics/screen_ray.h"

#include "engine/physics/finite_checks.h"

namespace engine {
namespace {

using physics_detail::finite;

Ray forwardRay(const glm::mat4& view) {
    glm::mat4 cameraToWorld = glm::inverse(view);
    Ray ray;
    ray.origin = glm::vec3(cameraToWorld[3]);
    // Cameras look down their own -z.
    ray.direction = glm::normalize(-glm::vec3(cameraToWorld[2]));
    return ray;
}

} // namespace

Ray viewportPointToRay(const glm::mat4& view, const glm::mat4& projection, glm::vec2 viewportPoint) {
    glm::mat4 clipToWorld = glm::inverse(projection * view);
    // Maps 0..1 to -1..1, so (0.25, 1) becomes (-0.5, 1).
    glm::vec2 ndc = viewportPoint * 2.0f - 1.0f;
    glm::vec4 nearPoint = clipToWorld * glm::vec4(ndc, -1.0f, 1.0f);
    glm::vec4 farPoint = clipToWorld * glm::vec4(ndc, 1.0f, 1.0f);
    if (nearPoint.w == 0.0f || farPoint.w == 0.0f) return forwardRay(view);
    glm::vec3 from = glm::vec3(nearPoint) / nearPoint.w;
    glm::vec3 to = glm::vec3(farPoint) / farPoint.w;
    glm::vec3 along = to - from;
    if (!finite(from) || !finite(along) || glm::length(along) == 0.0f) return forwardRay(view);
    return {from, glm::normalize(along)};
}

Ray screenPointToRay(const glm::mat4& view, const glm::mat4& projection, glm::vec2 screenPoint,
                     glm::vec2 screenSize) {
    // Written as negated comparisons so that a NaN size also falls back, before the division
    // below.
    if (!(screenSize.x > 0.0f) || !(screenSize.y > 0.0f)) return forwardRay(view);
    return viewportPointToRay(view, projection, screenPoint / screenSize);
}

} // namespace engine
