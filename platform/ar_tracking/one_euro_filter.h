#pragma once
// The One Euro filter: a low-pass filter whose cut-off rises with speed, so a still target stops
// shaking while a moving one is followed without lag.

#include "platform/ar_tracking/pose_estimator.h"

#include <array>

namespace engine::tracking {

struct OneEuroSettings {
    double minCutoff = 1.0;        ///< Hz, the cut-off when the value is still
    double beta = 0.0;             ///< cut-off added per unit of speed
    double derivativeCutoff = 1.0; ///< Hz, smoothing of the speed estimate
};

class OneEuroFilter {
  public:
    explicit OneEuroFilter(const OneEuroSettings& settings = {}) : settings_(settings) {}

    /// Filters a sample taken at `timestamp` seconds. The first sample passes through; a sample not
    /// later than the previous one changes nothing and returns the previous output.
    double filter(double value, double timestamp);

    /// Forgets the history: the next sample passes through.
    void reset() { started_ = false; }

  private:
    OneEuroSettings settings_;
    bool started_ = false;
    double value_ = 0, speed_ = 0, time_ = 0;
};

struct PoseFilterSettings {
    OneEuroSettings translation{1.0, 20.0, 1.0}; ///< metres
    OneEuroSettings rotation{1.0, 10.0, 1.0};    ///< quaternion components
};

/// One Euro filters over a pose: the translation and the rotation's quaternion (kept in one hemisphere).
class PoseFilter {
  public:
    explicit PoseFilter(const PoseFilterSettings& settings = {});
    /// The filtered pose; corners and timestamp are copied from the input.
    TargetPose filter(const TargetPose& pose);
    void reset();

  private:
    std::array<OneEuroFilter, 3> translation_;
    std::array<OneEuroFilter, 4> rotation_;
    glm::quat last_{1, 0, 0, 0};
    bool started_ = false;
};

} // namespace engine::tracking
