// The One Euro filter on its own, and over poses.

#include "platform/ar_tracking/one_euro_filter.h"

#include <gtest/gtest.h>
#include <opencv2/core.hpp>

#include <cmath>

namespace engine::tracking {
namespace {

// Checks the smoothing of single values and of whole poses over time. Samples go in with
// timestamps in seconds, mostly 30 a second, and the filter carries its state from call to call,
// so the order of calls matters. The tests compare spread or lag before and after filtering, with
// rms() measuring the spread around a known true value.
double rms(const std::vector<double>& v, double around) {
    double s = 0;
    for (double x : v)
        s += (x - around) * (x - around);
    return std::sqrt(s / v.size());
}

TEST(OneEuroFilter, FirstSamplePassesAndStaleTimestampsChangeNothing) {
    OneEuroFilter f({1.0, 0.0, 1.0});
    EXPECT_DOUBLE_EQ(f.filter(5.0, 1.0), 5.0);
    const double next = f.filter(6.0, 1.1);
    EXPECT_GT(next, 5.0);
    EXPECT_LT(next, 6.0);
    EXPECT_DOUBLE_EQ(f.filter(100.0, 1.1), next); // same time
    EXPECT_DOUBLE_EQ(f.filter(100.0, 0.5), next); // earlier time
    f.reset();
    // After a reset the next sample passes unchanged again, however far it is from the last
    // output.
    EXPECT_DOUBLE_EQ(f.filter(-3.0, 2.0), -3.0);
}

TEST(OneEuroFilter, StillNoisySignalIsSmoothed) {
    cv::RNG rng(3);
    OneEuroFilter f({0.5, 0.05, 1.0});
    std::vector<double> in, out;
    for (int i = 0; i < 300; ++i) {
        const double x = 10 + rng.gaussian(0.5);
        in.push_back(x);
        const double y = f.filter(x, i / 30.0);
        // The first second is left out while the filter settles; the same 30 samples are removed
        // from the input below, so both sides compare 270 values.
        if (i >= 30) out.push_back(y);
    }
    in.erase(in.begin(), in.begin() + 30);
    EXPECT_LT(rms(out, 10), rms(in, 10) / 3);
}

TEST(OneEuroFilter, SpeedRaisesTheCutoffSoMovementLagsLess) {
    // A ramp of 1 unit/s: after 2 s a plain low-pass (beta 0) trails well behind; speed-adaptive catches up.
    OneEuroFilter plain({1.0, 0.0, 1.0}), adaptive({1.0, 5.0, 1.0});
    double lagPlain = 0, lagAdaptive = 0;
    for (int i = 0; i <= 60; ++i) {
        const double t = i / 30.0;
        // The signal equals the time, so the lag is simply t minus the output. The value kept
        // after the loop is the one at 2 s.
        lagPlain = t - plain.filter(t, t);
        lagAdaptive = t - adaptive.filter(t, t);
    }
    EXPECT_GT(lagPlain, 0.1);
    EXPECT_LT(lagAdaptive, lagPlain / 3);
    // Catching up must not turn into running ahead of the ramp.
    EXPECT_GE(lagAdaptive, 0.0);
}

TEST(PoseFilter, OppositeQuaternionSignsAreTheSameRotation) {
    PoseFilter f;
    TargetPose p;
    p.rotation = glm::normalize(glm::quat(0.9f, 0.1f, 0.3f, 0.2f));
    p.translation = {0.1f, 0.0f, 0.5f};
    for (int i = 0; i < 20; ++i) {
        TargetPose q = p;
        q.timestamp = i / 30.0;
        // q and -q describe the same rotation, but blending them as they stand would nearly cancel
        // out. The filter has to bring them to one sign first.
        if (i % 2) q.rotation = -q.rotation;
        const TargetPose out = f.filter(q);
        EXPECT_GT(std::abs(glm::dot(out.rotation, p.rotation)), 0.9999f) << "frame " << i;
        EXPECT_NEAR(out.translation.z, 0.5f, 1e-5f);
    }
}

} // namespace
} // namespace engine::tracking
