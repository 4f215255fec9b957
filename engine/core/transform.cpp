/*
 * Keeps a local position, rotation and scale and derives world values from them by walking up the
 * parents on each call. World setters convert their argument into the parent's space and go
 * through the local setters, which report the change with poseChanged(). Tree queries and moves
 * are passed to the owning object, whose hierarchy is the only one.
 */
#include "engine/core/transform.h"

#include "engine/core/scene_object.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

namespace engine {

Transform* Transform::parent() const {
    SceneObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

int Transform::childCount() const {
    return owner_->childCount();
}

Transform* Transform::child(int index) const {
    SceneObject* c = owner_->child(index);
    return c ? &c->transform() : nullptr;
}

Transform* Transform::find(std::string_view path) const {
    SceneObject* o = owner_->findChild(path);
    return o ? &o->transform() : nullptr;
}

void Transform::setLocalPosition(glm::vec3 p) {
    pos_ = p;
    poseChanged();
}
void Transform::setLocalRotation(glm::quat q) {
    // Normalized so that rounding from repeated quaternion products does not build up.
    rot_ = glm::normalize(q);
    poseChanged();
}
void Transform::setLocalScale(glm::vec3 s) {
    scale_ = s;
    poseChanged();
}
glm::vec3 Transform::localEulerAngles() const {
    return toEuler(rot_);
}
void Transform::setLocalEulerAngles(glm::vec3 degrees) {
    setLocalRotation(fromEuler(degrees));
}

void Transform::resetLocalPose() {
    pos_ = glm::vec3(0);
    // glm takes w first, so this is the identity rotation.
    rot_ = glm::quat(1, 0, 0, 0);
    scale_ = glm::vec3(1);
    poseChanged();
}

glm::mat4 Transform::localMatrix() const {
    // Points are scaled, then rotated, then moved: with scale 2, position (1,0,0) and no rotation,
    // (3,0,0) becomes (7,0,0).
    glm::mat4 m = glm::translate(glm::mat4(1), pos_) * glm::mat4_cast(rot_);
    return glm::scale(m, scale_);
}

glm::mat4 Transform::localToWorldMatrix() const {
    glm::mat4 m = localMatrix();
    for (const Transform* p = parent(); p; p = p->parent())
        m = p->localMatrix() * m;
    return m;
}

glm::mat4 Transform::worldToLocalMatrix() const {
    // The inverse exists only if no scale on the way to the top has a zero axis.
    return glm::inverse(localToWorldMatrix());
}

glm::vec3 Transform::position() const {
    const Transform* p = parent();
    // An object's own rotation and scale do not move its origin, so only the parent's matrix
    // applies.
    return p ? p->transformPoint(pos_) : pos_;
}

void Transform::setPosition(glm::vec3 world) {
    const Transform* p = parent();
    setLocalPosition(p ? p->inverseTransformPoint(world) : world);
}

glm::quat Transform::rotation() const {
    glm::quat q = rot_;
    for (const Transform* p = parent(); p; p = p->parent())
        q = p->rot_ * q;
    return q;
}

void Transform::setRotation(glm::quat world) {
    const Transform* p = parent();
    // Solves parent * local = world: under a parent turned 90 degrees about y, a world turn of 120
    // about y is stored as 30.
    setLocalRotation(p ? glm::inverse(p->rotation()) * world : world);
}

glm::vec3 Transform::eulerAngles() const {
    return toEuler(rotation());
}
void Transform::setEulerAngles(glm::vec3 degrees) {
    setRotation(fromEuler(degrees));
}

// Multiplies axis by axis and ignores rotations between levels. A child turned 90 degrees about z
// under a parent scaled (2,1,1) still reports 2 on x, though its x axis lies along the parent's y.
glm::vec3 Transform::lossyScale() const {
    glm::vec3 s = scale_;
    for (const Transform* p = parent(); p; p = p->parent())
        s *= p->scale_;
    return s;
}

void Transform::rotate(glm::vec3 eulerDegrees, Space space) {
    glm::quat q = fromEuler(eulerDegrees);
    // Multiplying on the right turns about the object's own axes; on the left, as below, about the
    // world's.
    if (space == Space::Self)
        setLocalRotation(rot_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotate(glm::vec3 axis, float degrees, Space space) {
    // A zero axis has no direction and normalizing it would give NaN, so the call does nothing.
    if (glm::length(axis) == 0) return;
    glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (space == Space::Self)
        setLocalRotation(rot_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotateAround(glm::vec3 point, glm::vec3 axis, float degrees) {
    if (glm::length(axis) == 0) return;
    glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Turns the offset from the point: (1,0,0) moved 90 degrees about y around the origin lands at
    // (0,0,-1).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::translate(glm::vec3 delta, Space space) {
    if (space == Space::Self)
        setPosition(position() + rotation() * delta);
    else
        setPosition(position() + delta);
}

void Transform::lookAt(glm::vec3 target, glm::vec3 worldUp) {
    glm::vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    dir = glm::normalize(dir);
    glm::vec3 up = worldUp;
    // A direction within about 0.8 degrees of the up axis leaves no usable side axis, so z stands
    // in, as when looking straight up with y as up.
    if (std::abs(glm::dot(dir, glm::normalize(up))) > 0.9999f) up = glm::vec3(0, 0, 1);
    // The left-handed form makes local +z face the target.
    setRotation(glm::quatLookAtLH(dir, up));
}

glm::vec3 Transform::transformPoint(glm::vec3 p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1));
}
glm::vec3 Transform::inverseTransformPoint(glm::vec3 p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1));
}
glm::vec3 Transform::transformDirection(glm::vec3 d) const {
    return rotation() * d;
}
glm::vec3 Transform::inverseTransformDirection(glm::vec3 d) const {
    return glm::inverse(rotation()) * d;
}

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
    // Read before the move, because these getters walk the current parent chain.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    owner_->setParent(newParent ? &newParent->object() : nullptr);
    if (keepWorldPose) {
        setPosition(wp);
        setRotation(wr);
        glm::vec3 ps = parent() ? parent()->lossyScale() : glm::vec3(1);
        // Divides out the new parent's scale: world 2 under parent 4 gives local 0.5. On a zero
        // parent axis the world value is kept to avoid dividing by zero.
        setLocalScale(glm::vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                                ps.z != 0 ? ws.z / ps.z : ws.z));
    } else {
        reparentedKeepingLocal();
    }
}

int Transform::siblingIndex() const {
    return owner_->siblingIndex();
}
void Transform::setSiblingIndex(int index) {
    owner_->setSiblingIndex(index);
}

glm::quat Transform::fromEuler(glm::vec3 d) {
    glm::vec3 r = glm::radians(d);
    glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
    glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
    glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
    // Turns about z first, then x, then y; toEuler() relies on this same order.
    return glm::normalize(qy * qx * qz);
}

namespace {
// Maps angles into 0 up to 360: -90 gives 270 and 725 gives 5.
float wrap360(float deg) {
    float w = std::fmod(deg, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 359.9995f) w = 0; // fold rounding noise just below a full turn back to 0
    return w;
}
} // namespace

// The angles give the same rotation but not always the numbers put in, since asin limits x to 90
// degrees either way: (100,0,0) comes back as (80,180,180).
glm::vec3 Transform::toEuler(glm::quat q) {
    // R = Ry * Rx * Rz; in row/column terms R[1][2] = -sin x. glm matrices are column-major: m[c][r].
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto R = [&](int r, int c) { return m[c][r]; };
    // Rounding can push the sine slightly past 1, where asin returns NaN.
    float sx = std::clamp(-R(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else { // gimbal lock: put the whole turn into y
        // Here y and z turn about the same line and only their combination is known: (90,50,20)
        // comes back as (90,30,0).
        z = 0;
        y = std::atan2(-R(2, 0), R(0, 0));
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

} // namespace engine
