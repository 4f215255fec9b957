#pragma once
// AnimationBindings: applies sampled clip values to the objects and component fields they name,
// relative to the animated object. Used by the Animator and Animation components.
//
// - position / rotation / scale values replace only the animated axes of the local pose; the other
//   axes keep what the object has (rotations keep the Euler angles last written, so an angle past
//   90 degrees does not flip the other two axes);
// - `active` shows the object at 0.5 or more and hides it below;
// - `float` sets a registered field of a component on the target: "Type.field" takes the first
//   component of that type (or a subtype) with the field, a bare "field" the first component with
//   a field of that name. Integer fields get the rounded value, bool fields value >= 0.5.
// A path, component or field that can't be found is logged once and skipped. Targets are found
// the first time they are animated and kept while they live; rebind() looks them up again.

#include "engine/animation/animation_clip.h"
#include "engine/core/object.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

class Component;
class SceneObject;
struct FieldInfo;

class AnimationBindings {
  public:
    /// Applies one step's values to `root` (the owner's object) and the objects below it; messages
    /// name the owner ("Animator on 'Hero'").
    void apply(const Component& owner, const std::vector<AnimatedValue>& values);
    /// Forgets every resolved target (after objects were renamed, re-parented or re-created).
    void rebind();

  private:
    struct Target {
        std::string path;
        Ref<SceneObject> object;
        SceneObject* live = nullptr; ///< `object` as checked at its first value this step
        bool warned = false;
        // This frame's values; masks say which axes were animated (bit 0 = x).
        glm::vec3 position{0}, euler{0}, scale{1};
        std::uint8_t positionAxes = 0, rotationAxes = 0, scaleAxes = 0;
        int active = -1;            ///< -1 untouched, 0 hide, 1 show
        glm::vec4 pose[3]{};        ///< transform tracks' values by TransformChannel
        std::uint8_t poseParts = 0; ///< bit per TransformChannel
        bool touched = false;
        // What the last write left, so unanimated Euler axes come back as they were written.
        bool wrote = false;
        glm::quat writtenRotation{1, 0, 0, 0};
        glm::vec3 writtenEuler{0};
    };
    struct Curve {
        int target = -1;
        ClipProperty property = ClipProperty::PositionX;
        Ref<Component> component; ///< float properties: the component whose field is set
        const FieldInfo* field = nullptr;
        int kind = 0; ///< float properties: 0 float, 1 integer, 2 bool
        bool resolved = false;
        bool warned = false;
    };

    int targetFor(const std::string& path);
    SceneObject* resolve(Target& t, const Component& owner);
    void setFloat(Curve& c, SceneObject& object, const CurveTarget& target, float value,
                  const Component& owner);
    void flush(Target& t);

    /// By CurveTarget or TransformTrack; nodes stay put: lastStep_ points at them
    std::unordered_map<const void*, Curve> curves_;
    std::vector<std::pair<const void*, Curve*>> lastStep_;
    std::vector<Target> targets_;
    std::vector<int> touched_;
    bool applying_ = false;
    bool rebindAfterApply_ = false;
};

} // namespace engine
