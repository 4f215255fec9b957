/*
 * Computes what a clip yields at a given time, without touching any object. Callers turn elapsed
 * play time into clip time with clipTime(), then sample() evaluates the curves and tracks at it.
 * Events work on elapsed time instead, because a step may cross the end of a loop, which wrapped
 * clip time can't show. Sampled values and events are handed out as pointers into the clip, so the
 * clip must outlive their use.
 */
#include "engine/animation/animation_clip.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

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
    // The two returns above leave `time` strictly inside the keyed range, so `next` is neither the
    // first key nor the end.
    auto prev = next - 1;
    if (interpolation == Interpolation::Step) return prev->value;
    float span = next->time - prev->time;
    // With keys 10 at 1 s and 20 at 3 s, time 1.5 gives f = 0.25 and the value 12.5.
    float f = span > 0 ? (time - prev->time) / span : 1.0f;
    return prev->value + (next->value - prev->value) * f;
}

namespace {

glm::vec4 slerpShortest(glm::vec4 a, glm::vec4 b, float f) {
    // q and -q are the same rotation; flipping one when the dot product is negative takes the
    // shorter arc.
    if (glm::dot(a, b) < 0) b = -b;
    const glm::quat q = glm::slerp(glm::quat(a.w, a.x, a.y, a.z), glm::quat(b.w, b.x, b.y, b.z), f);
    return {q.x, q.y, q.z, q.w};
}

glm::vec4 normalisedRotation(glm::vec4 q) {
    const float length = glm::length(q);
    // A zero quaternion has no direction to keep and becomes the identity instead of dividing by
    // zero.
    return length > 0 ? q / length : glm::vec4(0, 0, 0, 1);
}

} // namespace

glm::vec4 TransformTrack::evaluate(float time) const {
    const bool cubic = interpolation == Interpolation::CubicSpline;
    // A cubic key takes three entries (in-tangent, value, out-tangent), so the value of key 2 is
    // at 2 * 3 + 1 = 7.
    const std::size_t stride = cubic ? 3 : 1, middle = cubic ? 1 : 0;
    // Counts just the keys that have both a time and a full set of values, which keeps the
    // indexing below in range.
    const std::size_t n = std::min(times.size(), values.size() / stride);
    // With no keys the result is the neutral pose part: no turn, scale 1 or no offset.
    if (n == 0)
        return channel == TransformChannel::Rotation ? glm::vec4(0, 0, 0, 1)
               : channel == TransformChannel::Scale  ? glm::vec4(1, 1, 1, 0)
                                                     : glm::vec4(0);
    const bool rotation = channel == TransformChannel::Rotation;
    auto key = [&](std::size_t i) { return values[i * stride + middle]; };
    auto finish = [&](glm::vec4 v) { return rotation ? normalisedRotation(v) : v; };
    if (time <= times.front() || n == 1) return finish(key(0));
    if (time >= times[n - 1]) return finish(key(n - 1));
    const auto next = static_cast<std::size_t>(
        std::upper_bound(times.begin(), times.begin() + long(n), time) - times.begin());
    const std::size_t prev = next - 1;
    const float span = times[next] - times[prev];
    const float f = span > 0 ? (time - times[prev]) / span : 1.0f;
    switch (interpolation) {
    case Interpolation::Step:
        return finish(key(prev));
    case Interpolation::Linear:
        return rotation ? slerpShortest(key(prev), key(next), f) : key(prev) + (key(next) - key(prev)) * f;
    case Interpolation::CubicSpline: {
        // Hermite between the two values, with the out-tangent of the first key and the
        // in-tangent of the second, both scaled by the span.
        const float f2 = f * f, f3 = f2 * f;
        const glm::vec4 out = values[prev * 3 + 2] * span, in = values[next * 3] * span;
        // The weights are 1, 0, 0, 0 at f = 0, and 0.5, 0.125, 0.5, -0.125 halfway. The blend of
        // quaternions is not of unit length, so finish() normalises it.
        return finish((2 * f3 - 3 * f2 + 1) * key(prev) + (f3 - 2 * f2 + f) * out +
                      (-2 * f3 + 3 * f2) * key(next) + (f3 - f2) * in);
    }
    }
    return finish(key(prev));
}

void AnimationClip::sample(float time, std::vector<AnimatedValue>& out) const {
    for (const auto& curve : curves)
        out.push_back({&curve.target, curve.evaluate(time)});
    for (const auto& track : tracks)
        out.push_back({nullptr, 0, &track, track.evaluate(time)});
}

float AnimationClip::clipTime(double elapsed, bool loop) const {
    if (elapsed <= 0) return 0;
    // With length 2, 5 s of play gives 1 when looping and 2 when held. The remainder is taken in
    // double, before narrowing, to keep precision after long play.
    if (loop && length > 0) return static_cast<float>(std::fmod(elapsed, static_cast<double>(length)));
    return static_cast<float>(std::min(elapsed, static_cast<double>(length)));
}

void AnimationClip::eventsBetween(double from, double to, bool includeFrom, bool loop,
                                  std::vector<const AnimationEvent*>& out) const {
    if (events.empty() || to < from) return;
    const double len = length;
    // Leaving out `from` lets back-to-back steps share a boundary without reporting its event
    // twice.
    auto inRange = [&](double t) { return (t > from || (includeFrom && t == from)) && t <= to; };
    if (!loop || len <= 0) {
        for (const auto& e : events)
            if (inRange(e.time)) out.push_back(&e);
        return;
    }
    if (to - from > len * kMaxLoopsPerStep) {
        from = to - len * kMaxLoopsPerStep;
        // The start has moved, so `from` is no longer the first moment of play and falls under the
        // usual exclusive rule.
        includeFrom = false;
    }
    auto firstPass = static_cast<long long>(std::floor(from / len));
    auto lastPass = static_cast<long long>(std::floor(to / len));
    // Each pass shifts the events by whole lengths. With length 2 and a step from 1.5 to 4.5,
    // passes 0 to 2 put an event at 0.5 on 0.5, 2.5 and 4.5, and the last two are reported.
    for (long long pass = firstPass; pass <= lastPass; ++pass) {
        double base = static_cast<double>(pass) * len;
        for (const auto& e : events)
            if (inRange(base + e.time)) out.push_back(&e);
    }
}

} // namespace engine
