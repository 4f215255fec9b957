#pragma once
// Transform: position, rotation and scale of a scene object, local to its parent.
// Conventions: +x right, +y up, +z forward (left-handed, as phone engines use); Euler angles are
// degrees, applied z first, then x, then y; angles read back lie in [0, 360).

#include "engine/core/object.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace engine {

class SceneObject;

enum class Space { Self, World };

class Transform : public Object {
  public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}
    ~Transform() override = default;

    SceneObject& object() const { return *owner_; }
    /// The parent's transform, or nullptr at the top of the tree.
    Transform* parent() const;
    int childCount() const;
    Transform* child(int index) const;
    /// A descendant by relative path ("Arm/Hand"), or nullptr.
    Transform* find(std::string_view path) const;

    // --- local pose ---
    glm::vec3 localPosition() const { return pos_; }
    void setLocalPosition(glm::vec3 p);
    glm::quat localRotation() const { return rot_; }
    void setLocalRotation(glm::quat q);
    glm::vec3 localScale() const { return scale_; }
    void setLocalScale(glm::vec3 s);
    glm::vec3 localEulerAngles() const;
    void setLocalEulerAngles(glm::vec3 degrees);
    /// Local position and rotation zero, local scale one.
    void resetLocalPose();

    // --- world pose ---
    glm::vec3 position() const;
    void setPosition(glm::vec3 p);
    glm::quat rotation() const;
    void setRotation(glm::quat q);
    glm::vec3 eulerAngles() const;
    void setEulerAngles(glm::vec3 degrees);
    /// World scale, ignoring skew.
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
    glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }
    glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }

    /// Turns by Euler angles (degrees) about the local axes (Space::Self) or the world axes.
    void rotate(glm::vec3 eulerDegrees, Space space = Space::Self);
    void rotate(glm::vec3 axis, float degrees, Space space = Space::Self);
    /// Turns about a world axis through a world point.
    void rotateAround(glm::vec3 point, glm::vec3 axis, float degrees);
    void translate(glm::vec3 delta, Space space = Space::Self);
    /// Turns so that forward points at the target, with up as close to worldUp as possible.
    void lookAt(glm::vec3 target, glm::vec3 worldUp = {0, 1, 0});

    glm::mat4 localMatrix() const;
    glm::mat4 localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 transformPoint(glm::vec3 p) const;
    glm::vec3 inverseTransformPoint(glm::vec3 p) const;
    glm::vec3 transformDirection(glm::vec3 d) const;
    glm::vec3 inverseTransformDirection(glm::vec3 d) const;

    /// Re-parents the object (nullptr = top of its scene). With keepWorldPose the object stays
    /// where it is on screen; without, its local pose is kept and it moves with the new parent.
    void setParent(Transform* parent, bool keepWorldPose = true);

    int siblingIndex() const;
    void setSiblingIndex(int index);

    virtual bool isRect() const { return false; }

    /// Euler (degrees, z-x-y order) ↔ quaternion, exposed for tests and tools.
    static glm::quat fromEuler(glm::vec3 degrees);
    static glm::vec3 toEuler(glm::quat q);

  protected:
    /// Called after the local pose changed through any setter.
    virtual void poseChanged() {}
    /// Called after a re-parent that kept the local pose.
    virtual void reparentedKeepingLocal() { poseChanged(); }

  private:
    SceneObject* owner_;
    glm::vec3 pos_{0};
    glm::quat rot_{1, 0, 0, 0};
    glm::vec3 scale_{1};
};

} // namespace engine
