#pragma once
// Animation clips: keyframed curves on properties of an object and its descendants, plus
// events at clip times. A clip only produces values; whoever owns the objects applies them.

#include <glm/vec4.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

/// What a curve drives on its target object.
enum class ClipProperty {
    PositionX,
    PositionY,
    PositionZ, ///< local position
    RotationX,
    RotationY,
    RotationZ, ///< local rotation, Euler angles in degrees
    ScaleX,
    ScaleY,
    ScaleZ, ///< local scale
    Active, ///< shown (value >= 0.5) or hidden; always stepped
    Float,  ///< a float property named by CurveTarget::name (a component field)
};

/// The file name of a property ("position.x", "active", "float"); see README.md.
std::string_view propertyName(ClipProperty property);

/// How values between keys are found. CubicSpline (Hermite with in/out tangents per key) is used by
/// transform tracks only; a float curve treats it as Linear.
enum class Interpolation { Linear, Step, CubicSpline };

struct Keyframe {
    float time = 0;
    float value = 0;
};

/// The object and property a curve drives. `path` is relative to the animated object:
/// "" is the object itself, "Child/Grandchild" a descendant by names.
struct CurveTarget {
    std::string path;
    ClipProperty property = ClipProperty::PositionX;
    std::string name; ///< only for ClipProperty::Float

    bool operator==(const CurveTarget&) const = default;
};

struct AnimationCurve {
    CurveTarget target;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<Keyframe> keys; ///< sorted by time; never empty in a loaded clip

    /// Value at `time`: held at the first/last key outside the keyed range.
    float evaluate(float time) const;
};

/// Which part of a local pose a transform track drives.
enum class TransformChannel { Translation, Rotation, Scale };

/// A whole vector of the local pose keyed at once (imported models' animation): translation and
/// scale in xyz, rotation as a quaternion (x, y, z, w). Rotations interpolate along the shorter
/// arc (spherical for Linear; Hermite then normalised for CubicSpline).
struct TransformTrack {
    std::string path; ///< relative to the animated object, as CurveTarget::path
    TransformChannel channel = TransformChannel::Translation;
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;      ///< ascending; never empty in a loaded clip
    std::vector<glm::vec4> values; ///< one per time; CubicSpline: in-tangent, value, out-tangent per time

    /// Value at `time`: held at the first/last key outside the keyed range.
    glm::vec4 evaluate(float time) const;
};

/// The optional argument an event passes to its operation.
using EventArgument = std::variant<std::monostate, int, float, std::string>;

/// An event asks for the operation `function` to be called on the animated object at `time`.
struct AnimationEvent {
    float time = 0;
    std::string function;
    EventArgument argument;
};

/// One animated value produced by sampling; `target` (a float curve) or `track` (a transform
/// track, its value in `vector`) points into the clip that produced it.
struct AnimatedValue {
    const CurveTarget* target = nullptr;
    float value = 0;
    const TransformTrack* track = nullptr;
    glm::vec4 vector{0};
};

struct AnimationClip {
    std::string name;
    float length = 0; ///< seconds; at least the last key and event time
    bool loop = false;
    std::vector<AnimationCurve> curves;
    std::vector<TransformTrack> tracks;
    std::vector<AnimationEvent> events; ///< sorted by time

    /// Appends the value of every curve, then of every track, at clip time `time` (seconds) to `out`.
    void sample(float time, std::vector<AnimatedValue>& out) const;

    /// Clip time of `elapsed` seconds of play: wrapped when looping, held at the end otherwise.
    float clipTime(double elapsed, bool loop) const;

    /// Appends the events passed while play moves from `from` to `to` elapsed seconds: those in
    /// (from, to], or [from, to] when `includeFrom` (the first step after a start). A looping clip
    /// reports an event once on every loop it passes, in time order; a step spanning more than
    /// kMaxLoopsPerStep loops reports only the last kMaxLoopsPerStep of them.
    void eventsBetween(double from, double to, bool includeFrom, bool loop,
                       std::vector<const AnimationEvent*>& out) const;

    static constexpr int kMaxLoopsPerStep = 16;
};

using ClipPtr = std::shared_ptr<const AnimationClip>;

} // namespace engine
