#include "engine/animation/animation_clip.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::string_view propertyName(ClipProperty property) {
    switch (property) {
    case ClipProperty::PositionX:
        return "position.x";
    case ClipProperty::PositionY:
        return "position.y";
    case ClipProperty::PositionZ:
        return "position.z";
    case ClipProperty::RotationX:
        return "rotation.x";
    case ClipProperty::RotationY:
        return "rotation.y";
    case ClipProperty::RotationZ:
        return "rotation.z";
    case ClipProperty::ScaleX:
        return "scale.x";
    case ClipProperty::ScaleY:
        return "scale.y";
    case ClipProperty::ScaleZ:
        return "scale.z";
    case ClipProperty::Active:
        return "active";
    case ClipProperty::Float:
        return "float";
    }
    return "?";
}

float AnimationCurve::evaluate(float time) const {
    if (keys.empty()) return 0;
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // First key strictly after `time`; the one before it starts the segment.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    auto prev = next - 1;
    if (interpolation == Interpolation::Step) return prev->value;
    float span = next->time - prev->time;
    float f = span > 0 ? (time - prev->time) / span : 1.0f;
    return prev->value + (next->value - prev->value) * f;
}

void AnimationClip::sample(float time, std::vector<AnimatedValue>& out) const {
    for (const auto& curve : curves)
        out.push_back({&curve.target, curve.evaluate(time)});
}

float AnimationClip::clipTime(double elapsed, bool loop) const {
    if (elapsed <= 0) return 0;
    if (loop && length > 0) return static_cast<float>(std::fmod(elapsed, static_cast<double>(length)));
    return static_cast<float>(std::min(elapsed, static_cast<double>(length)));
}

void AnimationClip::eventsBetween(double from, double to, bool includeFrom, bool loop,
                                  std::vector<const AnimationEvent*>& out) const {
    if (events.empty() || to < from) return;
    const double len = length;
    auto inRange = [&](double t) { return (t > from || (includeFrom && t == from)) && t <= to; };
    if (!loop || len <= 0) {
        for (const auto& e : events)
            if (inRange(e.time)) out.push_back(&e);
        return;
    }
    if (to - from > len * kMaxLoopsPerStep) {
        from = to - len * kMaxLoopsPerStep;
        includeFrom = false;
    }
    auto firstPass = static_cast<long long>(std::floor(from / len));
    auto lastPass = static_cast<long long>(std::floor(to / len));
    for (long long pass = firstPass; pass <= lastPass; ++pass) {
        double base = static_cast<double>(pass) * len;
        for (const auto& e : events)
            if (inRange(base + e.time)) out.push_back(&e);
    }
}

} // namespace engine
