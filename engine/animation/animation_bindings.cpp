/*
 * Writes sampled clip values to scene objects in two phases. First apply() walks the values, finds
 * the target of each and collects pose and visibility values per target, while component fields
 * are set at once. Then flush() writes the collected values of each touched target in one go, so
 * several axes of one pose make a single change. Curves and targets are cached between steps,
 * keyed by addresses inside the clip, until rebind() drops them. A rebind() that arrives during
 * apply() is held back until the step is done.
 */
#include "engine/animation/animation_bindings.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

#include <cmath>

namespace engine {
namespace {

// The default covers the Z properties, and also Active and Float, for which the caller ignores the
// axis.
int axisOf(ClipProperty p) {
    switch (p) {
    case ClipProperty::PositionX:
    case ClipProperty::RotationX:
    case ClipProperty::ScaleX:
        return 0;
    case ClipProperty::PositionY:
    case ClipProperty::RotationY:
    case ClipProperty::ScaleY:
        return 1;
    default:
        return 2;
    }
}

/// The first component on `object` that has the field `name` ("Type.field" or "field").
std::pair<Component*, const FieldInfo*> findField(SceneObject& object, const std::string& name) {
    // Splits at the last dot, so a type name may hold dots itself: "a.B.speed" means field "speed"
    // on type "a.B". With no dot the type stays empty and any component may match.
    auto dot = name.rfind('.');
    std::string type = dot == std::string::npos ? "" : name.substr(0, dot);
    std::string field = dot == std::string::npos ? name : name.substr(dot + 1);
    for (const auto& c : object.components()) {
        const TypeInfo* info = c->typeInfo();
        if (!info || c->isBeingDestroyed() || (!type.empty() && !info->is(type))) continue;
        if (const FieldInfo* f = info->field(field)) return {c.get(), f};
    }
    return {nullptr, nullptr};
}

std::string describeOwner(const Component& owner) {
    return owner.typeName() + " on '" + owner.object().path() + "'";
}

} // namespace

void AnimationBindings::rebind() {
    if (applying_) {
        // Asked for by something a shown or hidden object set off; the walk below still uses them.
        rebindAfterApply_ = true;
        return;
    }
    rebindAfterApply_ = false;
    // lastStep_ points into curves_, and curves hold indices into targets_, so these must be
    // emptied together.
    curves_.clear();
    lastStep_.clear();
    targets_.clear();
    touched_.clear();
}

// Hands out an index rather than a pointer, because adding a target may move the others in the
// vector. Curves with the same path share one target, which lets their axes be merged.
int AnimationBindings::targetFor(const std::string& path) {
    for (std::size_t i = 0; i < targets_.size(); ++i)
        if (targets_[i].path == path) return static_cast<int>(i);
    targets_.push_back(Target{});
    targets_.back().path = path;
    return static_cast<int>(targets_.size() - 1);
}

SceneObject* AnimationBindings::resolve(Target& t, const Component& owner) {
    // A target that still lives is kept even if its path has changed since. A dead one is looked
    // up again by path.
    if (SceneObject* o = t.object.get()) return t.live = o;
    SceneObject& root = owner.object();
    SceneObject* o = t.path.empty() ? &root : root.findChild(t.path);
    if (!o) {
        if (!t.warned) Log::write(describeOwner(owner) + ": no object at path '" + t.path + "' to animate");
        t.warned = true;
        return nullptr;
    }
    t.object = Ref<SceneObject>(o);
    // The remembered Euler angles belong to the previous object and must not be used for this one.
    t.wrote = false;
    t.live = o;
    return o;
}

void AnimationBindings::setFloat(Curve& c, SceneObject& object, const CurveTarget& target, float value,
                                 const Component& owner) {
    if (!c.component) {
        auto [component, field] = findField(object, target.name);
        if (!component) {
            if (!c.warned)
                Log::write(describeOwner(owner) + ": no component on '" + object.path() +
                           "' has the field '" + target.name + "' to animate");
            c.warned = true;
            return;
        }
        c.component = Ref<Component>(component);
        c.field = field;
        // The field's current JSON value decides how later values are converted, and the choice is
        // kept with the curve.
        Json now = field->write(*component);
        c.kind = now.is_boolean() ? 2 : now.is_number_integer() ? 1 : 0;
    }
    // A sample of 2.6 becomes 3 in an integer field, true in a bool field and stays 2.6 in a float
    // field.
    Json j = c.kind == 2 ? Json(value >= 0.5f) : c.kind == 1 ? Json(std::lround(value)) : Json(value);
    LoadContext ctx;
    try {
        c.field->read(*c.component, j, ctx);
    } catch (const std::exception& e) {
        if (!c.warned)
            Log::write(describeOwner(owner) + ": can't animate '" + target.name + "' on '" + object.path() +
                       "': " + e.what());
        c.warned = true;
    }
}

void AnimationBindings::apply(const Component& owner, const std::vector<AnimatedValue>& values) {
    applying_ = true;
    // A state plays the same curves in the same order frame after frame: the curves of the last
    // step, kept by position, spare the look-up until the state (or its clip) changes.
    if (lastStep_.size() < values.size()) lastStep_.resize(values.size(), {nullptr, nullptr});
    for (std::size_t i = 0; i < values.size(); ++i) {
        const AnimatedValue& v = values[i];
        // The address of the track or target identifies the curve, so values of another clip get
        // entries of their own even for the same path.
        const void* source = v.track ? static_cast<const void*>(v.track) : v.target;
        auto& [key, curve] = lastStep_[i];
        if (key != source) {
            key = source;
            // References to unordered_map elements survive later insertions, so this pointer stays
            // valid until curves_ is cleared.
            curve = &curves_[source];
        }
        Curve& c = *curve;
        if (!c.resolved) {
            c.target = targetFor(v.track ? v.track->path : v.target->path);
            if (!v.track) c.property = v.target->property;
            c.resolved = true;
        }
        Target& t = targets_[static_cast<std::size_t>(c.target)];
        // The object is looked up at the target's first value in this step; later values reuse
        // t.live. A target that isn't found stays untouched and its values are skipped.
        if (!t.touched) {
            if (!resolve(t, owner)) continue;
            t.touched = true;
            touched_.push_back(c.target);
        }
        if (v.track) {
            const auto part = static_cast<std::size_t>(v.track->channel);
            t.pose[part] = v.vector;
            // Bit 0 is translation, bit 1 rotation and bit 2 scale, following the order of
            // TransformChannel.
            t.poseParts = static_cast<std::uint8_t>(t.poseParts | (1u << part));
            continue;
        }
        SceneObject* object = t.live;
        int axis = axisOf(c.property);
        auto bit = static_cast<std::uint8_t>(1u << axis);
        switch (c.property) {
        case ClipProperty::PositionX:
        case ClipProperty::PositionY:
        case ClipProperty::PositionZ:
            t.position[axis] = v.value;
            t.positionAxes |= bit;
            break;
        case ClipProperty::RotationX:
        case ClipProperty::RotationY:
        case ClipProperty::RotationZ:
            t.euler[axis] = v.value;
            t.rotationAxes |= bit;
            break;
        case ClipProperty::ScaleX:
        case ClipProperty::ScaleY:
        case ClipProperty::ScaleZ:
            t.scale[axis] = v.value;
            t.scaleAxes |= bit;
            break;
        case ClipProperty::Active:
            t.active = v.value >= 0.5f ? 1 : 0;
            break;
        case ClipProperty::Float:
            setFloat(c, *object, *v.target, v.value, owner);
            break;
        }
    }
    for (int i : touched_)
        flush(targets_[static_cast<std::size_t>(i)]);
    touched_.clear();
    // Must be cleared before the call below, or rebind() would merely ask for itself again.
    applying_ = false;
    if (rebindAfterApply_) rebind();
}

void AnimationBindings::flush(Target& t) {
    t.touched = false;
    // Checked again through the reference, since setting a field or flushing an earlier target can
    // run code that destroys this object.
    SceneObject* object = t.object.get();
    if (!object) return;
    Transform& tr = object->transform();
    auto merge = [](glm::vec3 now, glm::vec3 animated, std::uint8_t axes) {
        for (int a = 0; a < 3; ++a)
            if (axes & (1u << a)) now[a] = animated[a];
        return now;
    };
    if (t.positionAxes) tr.setLocalPosition(merge(tr.localPosition(), t.position, t.positionAxes));
    if (t.scaleAxes) tr.setLocalScale(merge(tr.localScale(), t.scale, t.scaleAxes));
    if (t.rotationAxes) {
        glm::vec3 now{0};
        // With all three axes animated (mask 7) the present angles don't matter and needn't be
        // read.
        if (t.rotationAxes != 7) {
            // Euler angles read back from a quaternion may swap to an equal rotation with other
            // angles; while nobody else turned the object, the angles written last are the truth.
            bool unchanged = t.wrote && tr.localRotation() == t.writtenRotation;
            now = unchanged ? t.writtenEuler : tr.localEulerAngles();
        }
        glm::vec3 euler = merge(now, t.euler, t.rotationAxes);
        tr.setLocalEulerAngles(euler);
        t.wrote = true;
        t.writtenEuler = euler;
        // Read back rather than computed, so the next step compares against exactly what the
        // transform returns.
        t.writtenRotation = tr.localRotation();
    }
    // Transform tracks are written after the curves, so a track wins where both drive the same
    // part of the pose.
    if (t.poseParts & 1u) tr.setLocalPosition(glm::vec3(t.pose[0]));
    if (t.poseParts & 2u) {
        const glm::vec4 q = t.pose[1];
        // Tracks store x, y, z, w, but the glm constructor takes w first.
        tr.setLocalRotation(glm::quat(q.w, q.x, q.y, q.z));
        // The object was turned without Euler angles, so the remembered ones no longer describe
        // it.
        t.wrote = false;
    }
    if (t.poseParts & 4u) tr.setLocalScale(glm::vec3(t.pose[2]));
    t.poseParts = 0;
    // Visibility comes last, so an object being shown already has its new pose. Calling
    // setActive() only on a change avoids repeating it each frame.
    if (t.active >= 0 && object->activeSelf() != (t.active == 1)) object->setActive(t.active == 1);
    t.positionAxes = t.rotationAxes = t.scaleAxes = 0;
    t.active = -1;
}

} // namespace engine
