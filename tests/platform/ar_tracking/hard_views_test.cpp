// The phone-like test frames: their truth must describe what was drawn, or every figure measured on
// them is wrong.

#include "platform/ar_tracking/dataset_builder.h"
#include "platform/ar_tracking/hard_views.h"
#include "platform/ar_tracking/quad_check.h"
#include "platform/ar_tracking/tracking_core.h"
#include "synthetic_scene.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <set>

namespace engine::tracking {
namespace {

namespace hard = synthetic;

// Checks generated camera-like frames against the truth delivered with them, then uses that truth
// to judge the tracker. Prints and distractors come from separate seed ranges, and makeHardFrame
// turns them, the photographs, the settings and a seed into a picture plus a record of each print
// drawn. One test checks those records against the settings, one compares them with what
// TrackingCore reports, and one checks the exposure, noise and JPEG steps on their own.
std::vector<cv::Mat> printsFrom(uint64_t first, int n) {
    std::vector<cv::Mat> out;
    for (int i = 0; i < n; ++i)
        out.push_back(testing::makePrint(first + uint64_t(i)));
    return out;
}

TEST(HardViews, TruthDescribesEachKindOfFrame) {
    const auto targets = printsFrom(500, 3), distractors = printsFrom(3000, 2);
    const hard::HardViewSettings settings;
    std::set<hard::FrameKind> kinds;
    int placed = 0, misplaced = 0;
    for (uint64_t seed = 0; seed < 80; ++seed) {
        const auto frame = hard::makeHardFrame(targets, distractors, testing::photographs(), settings, seed);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", " + hard::frameKindName(frame.kind));
        ASSERT_EQ(frame.bgr.size(), settings.frameSize);
        kinds.insert(frame.kind);
        // Two targets, or a target with a distractor, make two records; the other kinds make one.
        const size_t expected = frame.kind == hard::FrameKind::Two || frame.kind == hard::FrameKind::Distracted ? 2 : 1;
        ASSERT_EQ(frame.prints.size(), expected);
        for (const auto& p : frame.prints) {
            // A negative target marks a print that is not in the dataset. In a distracted frame
            // that is the last record, which is why the element's address is compared with back().
            EXPECT_EQ(p.target < 0, frame.kind == hard::FrameKind::NoTarget || (frame.kind == hard::FrameKind::Distracted &&
                                                                                 &p == &frame.prints.back()));
            // The share of the frame may miss the configured limits by a tenth either way.
            EXPECT_GE(p.areaShare, settings.minAreaShare * 0.9);
            EXPECT_LE(p.areaShare, settings.maxAreaShare * 1.1);
            EXPECT_GE(p.rollDeg, -180);
            EXPECT_LE(p.tiltDeg, settings.maxTiltDeg);
            ++placed;
            const bool partial = frame.kind == hard::FrameKind::Partial;
            // A partial print must show between 40 and 90 % of itself, and any other at least 98
            // %. Misfits are counted rather than failed at once, because up to a tenth of the
            // placed prints may miss.
            const bool fits = partial ? p.visibleShare > 0.4 && p.visibleShare < 0.9 : p.visibleShare >= 0.98;
            misplaced += !fits;
        }
        if (frame.kind == hard::FrameKind::Two) {
            EXPECT_NE(frame.prints[0].target, frame.prints[1].target);
            std::vector<cv::Point2f> overlap;
            // The area shared by the two outlines must be zero, so neither print hides part of the
            // other.
            EXPECT_NEAR(cv::intersectConvexConvex(frame.prints[0].corners, frame.prints[1].corners, overlap), 0, 1e-3);
        }
    }
    EXPECT_EQ(kinds.size(), 5u) << "every kind of frame is drawn";
    EXPECT_LE(misplaced, placed / 10) << "poses that do not fit their kind";

    const auto again = hard::makeHardFrame(targets, distractors, testing::photographs(), settings, 7);
    const auto first = hard::makeHardFrame(targets, distractors, testing::photographs(), settings, 7);
    // The largest difference over all pixels and channels is zero only if the two pictures are
    // identical.
    EXPECT_EQ(cv::norm(again.bgr, first.bgr, cv::NORM_INF), 0) << "a seed makes the same frame";
}

// The tracker finds easy prints where the truth says they are, and nothing in frames without targets.
TEST(HardViews, TrackerAgreesWithTheTruthAndSeesNothingThatIsNotThere) {
    const auto prints = printsFrom(500, 2), distractors = printsFrom(3000, 3);
    std::vector<TargetRecord> targets;
    // Targets are added in the order of the prints, so a record's target number indexes both
    // lists.
    for (size_t i = 0; i < prints.size(); ++i)
        targets.push_back(buildTarget(prints[i], "print" + std::to_string(i), 20, "print"));
    TrackingCore core(targets, CameraIntrinsics::fromFieldOfView(640, 480, 60));

    hard::HardViewSettings easy;
    easy.maxTiltDeg = 25;
    easy.minAreaShare = 0.3;
    // With these four shares at zero, what remains is the plain frame with one whole target.
    easy.partialShare = easy.twoShare = easy.distractedShare = easy.noTargetShare = 0;
    int found = 0;
    for (uint64_t seed = 0; seed < 12; ++seed) {
        const auto frame = hard::makeHardFrame(prints, distractors, testing::photographs(), easy, seed);
        // Without the reset a print followed from the previous seed's frame could affect this one.
        // Each frame has to be recognised from nothing.
        core.reset();
        core.process(testing::toGray(frame.bgr), 0);
        const auto& p = frame.prints.front();
        // A miss is not a failure here; the count after the loop allows two in twelve. Every print
        // that is seen must be in the right place.
        if (!core.seen(p.target)) continue;
        ++found;
        EXPECT_LT(testing::medianCornerError(projectPoints(core.homography(p.target), targets[size_t(p.target)].corners()),
                                             p.corners),
                  2.0)
            << "seed " << seed;
    }
    EXPECT_GE(found, 10);

    hard::HardViewSettings none = easy;
    none.noTargetShare = 1;
    for (uint64_t seed = 0; seed < 10; ++seed) {
        const auto frame = hard::makeHardFrame(prints, distractors, testing::photographs(), none, seed);
        ASSERT_EQ(frame.kind, hard::FrameKind::NoTarget);
        core.reset();
        core.process(testing::toGray(frame.bgr), 0);
        for (int t = 0; t < int(targets.size()); ++t)
            EXPECT_FALSE(core.seen(t)) << "seed " << seed << " target " << t;
    }
}

TEST(HardViews, CameraEffects) {
    // Exposure and gamma: 255 * (v / 255)^gamma * exposure.
    struct Case {
        double exposure, gamma;
        int in, out;
    };
    // Worked values: 255 * (128 / 255)^2 is about 64, 128 * 1.5 is 192, 255 * (64 / 255)^0.5 is
    // about 128, and 200 * 2 is cut off at 255.
    for (const Case c : {Case{1, 2, 128, 64}, Case{1.5, 1, 128, 192}, Case{1, 0.5, 64, 128}, Case{2, 1, 200, 255}}) {
        cv::Mat m(1, 1, CV_8U, cv::Scalar(c.in));
        hard::exposeFrame(m, c.exposure, c.gamma);
        EXPECT_NEAR(m.at<uchar>(0), c.out, 1) << c.exposure << " " << c.gamma << " " << c.in;
    }

    // Noise grows with the signal: sigma^2 = 4 + 0.3 * level.
    for (const int level : {20, 200}) {
        cv::Mat flat(200, 200, CV_8U, cv::Scalar(level));
        hard::addSignalNoise(flat, 4, 0.3, 5);
        cv::Scalar mean, sigma;
        cv::meanStdDev(flat, mean, sigma);
        // Sigma should be about 3.2 at level 20 and 8 at level 200. Both levels lie more than six
        // sigma from 0 and 255, so clipping does not disturb the mean or the spread.
        EXPECT_NEAR(sigma[0], std::sqrt(4 + 0.3 * level), 0.1 * std::sqrt(4 + 0.3 * level)) << level;
        EXPECT_NEAR(mean[0], level, 0.5);
    }

    // JPEG: same size and type, and a lower quality loses more.
    const cv::Mat print = testing::makePrint(5);
    // The round trip changes its argument in place, and a plain cv::Mat copy would share its
    // pixels with the original.
    cv::Mat low = print.clone(), high = print.clone();
    hard::jpegRoundTrip(low, 70);
    hard::jpegRoundTrip(high, 95);
    ASSERT_EQ(low.size(), print.size());
    ASSERT_EQ(low.type(), print.type());
    EXPECT_GT(cv::norm(low, print, cv::NORM_L2), cv::norm(high, print, cv::NORM_L2));
}

} // namespace
} // namespace engine::tracking
