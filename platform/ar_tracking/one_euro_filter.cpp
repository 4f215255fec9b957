/*
 * Smooths single values and whole poses over time. Each filter first smooths its estimate of the
 * speed, then uses that speed to set the cut-off for the value itself. The pose filter runs one
 * such filter per translation axis and quaternion component, all on the pose's timestamp, so
 * samples must arrive in time order to have an effect.
 */
#include "platform/ar_tracking/one_euro_filter.h"

#include <cmath>
#include <numbers>

namespace engine::tracking {
namespace {

// Weight of the new sample, between 0 and 1. A cut-off of 1 Hz at 30 frames a second gives about
// 0.17; a longer gap or higher cut-off gives more.
double smoothing(double cutoff, double dt) {
    const double tau = 1.0 / (2 * std::numbers::pi * cutoff);
    return 1.0 / (1.0 + tau / dt);
}

} // namespace

double OneEuroFilter::filter(double value, double timestamp) {
    if (!started_) {
        started_ = true;
        value_ = value;
        speed_ = 0;
        time_ = timestamp;
        return value_;
    }
    const double dt = timestamp - time_;
    // Written as a negation so that a NaN interval is turned away too.
    if (!(dt > 0)) return value_;
    time_ = timestamp;
    const double rawSpeed = (value - value_) / dt;
    speed_ += smoothing(settings_.derivativeCutoff, dt) * (rawSpeed - speed_);
    const double cutoff = settings_.minCutoff + settings_.beta * std::abs(speed_);
    value_ += smoothing(cutoff, dt) * (value - value_);
    return value_;
}

PoseFilter::PoseFilter(const PoseFilterSettings& settings) {
    for (auto& f : translation_)
        f = OneEuroFilter(settings.translation);
    for (auto& f : rotation_)
        f = OneEuroFilter(settings.rotation);
}

TargetPose PoseFilter::filter(const TargetPose& pose) {
    TargetPose out = pose;
    for (int i = 0; i < 3; ++i)
        out.translation[i] = float(translation_[size_t(i)].filter(pose.translation[i], pose.timestamp));
    // q and -q are the same rotation; filtering must not average across the two.
    glm::quat q = pose.rotation;
    // The sign is matched to the last unfiltered input, which already had its own sign settled.
    if (started_ && glm::dot(q, last_) < 0) q = -q;
    glm::quat f;
    f.w = float(rotation_[0].filter(q.w, pose.timestamp));
    f.x = float(rotation_[1].filter(q.x, pose.timestamp));
    f.y = float(rotation_[2].filter(q.y, pose.timestamp));
    f.z = float(rotation_[3].filter(q.z, pose.timestamp));
    // Components filtered separately no longer form a unit quaternion.
    out.rotation = glm::normalize(f);
    last_ = q;
    started_ = true;
    return out;
}

void PoseFilter::reset() {
    for (auto& f : translation_)
        f.reset();
    for (auto& f : rotation_)
        f.reset();
    started_ = false;
}

} // namespace engine::tracking
