// Frame sequences through the tracking core: hysteresis on found and lost, following a moving print
// without drift, and leaving the frame.

#include "platform/ar_tracking/dataset_builder.h"
#include "platform/ar_tracking/quad_check.h"
#include "platform/ar_tracking/tracking_core.h"
#include "synthetic_scene.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

namespace engine::tracking {
namespace {

using testing::PrintView;

const CameraIntrinsics kCamera = CameraIntrinsics::fromFieldOfView(640, 480, 60);

// Drives TrackingCore directly, one process call per frame, so the frame number of an event is
// exact. There is a single target, which is why the tests ask for index 0 throughout.
class SequenceTest : public ::testing::Test {
  protected:
    SequenceTest() : print_(testing::makePrint(21)), background_(testing::makeBackground({640, 480}, 0)) {
        // Runs in the constructor body because it needs print_ to be ready.
        targets_.push_back(buildTarget(print_, "Siren_Wagon_Frenzy", 20, "print 21"));
    }

    // Optionally hands back the exact view used for drawing, so a test can compare tracked corners
    // with the true ones.
    cv::Mat frameWith(const PrintView& view, testing::ViewTruth* truth = nullptr) const {
        cv::Mat frame = background_.clone();
        const auto t = testing::viewOf(kCamera, print_.size(), 0.20, view);
        testing::drawPrint(frame, print_, t.homography);
        if (truth) *truth = t;
        return frame;
    }

    // Events of each frame as "F3" (found at frame 3) / "L7".
    static void record(const FrameReport& report, int frame, std::vector<std::string>& log) {
        // The target's name is left out because there is only one. The single leading letter
        // matters: a later test cuts it off to read the frame number.
        for (const auto& e : report.events)
            log.push_back((e.type == TrackingEventType::Found ? "F" : "L") + std::to_string(frame));
    }

    cv::Mat print_, background_;
    std::vector<TargetRecord> targets_;
};

TEST_F(SequenceTest, FoundThenOccludedThenLostAtTheExpectedFrames) {
    TrackerSettings settings;
    settings.foundFrames = 2;
    settings.lostFrames = 3;
    TrackingCore core(targets_, kCamera, settings);
    const cv::Mat visible = testing::toGray(frameWith(PrintView{20, 0, 0, 0.6}));
    cv::Mat occluded = visible.clone();
    testing::ViewTruth truth;
    // Called only to fill truth; the returned picture is not needed.
    frameWith(PrintView{20, 0, 0, 0.6}, &truth);
    // Paints over the print's whole outline with flat grey and leaves the background as it was.
    cv::fillConvexPoly(occluded, std::vector<cv::Point>(truth.corners.begin(), truth.corners.end()),
                       cv::Scalar(90));

    // 0-5 visible, 6-7 covered (shorter than the hysteresis), 8-11 visible, 12-19 covered.
    std::vector<std::string> log;
    for (int f = 0; f < 20; ++f) {
        const bool covered = (f >= 6 && f <= 7) || f >= 12;
        record(core.process(covered ? occluded : visible, f / 30.0), f, log);
    }
    // Frames 0 and 1 make two sightings, hence F1. Frames 6 and 7 are only two misses, and the
    // sighting at 8 starts the count again. Frames 12, 13 and 14 are three misses, hence L14, and
    // the remaining covered frames report nothing more.
    EXPECT_EQ(log, (std::vector<std::string>{"F1", "L14"}));
}

TEST_F(SequenceTest, APartlyCoveredPrintStaysTracked) {
    TrackingCore core(targets_, kCamera);
    testing::ViewTruth truth;
    const cv::Mat visible = testing::toGray(frameWith(PrintView{10, 0, 0, 0.6}, &truth));
    cv::Mat half = visible.clone();
    const cv::Rect box = cv::boundingRect(truth.corners);
    // Covers the left half of the print's bounding box from frame 4 on.
    cv::rectangle(half, cv::Rect(box.x, box.y, box.width / 2, box.height), cv::Scalar(60), cv::FILLED);
    std::vector<std::string> log;
    for (int f = 0; f < 12; ++f)
        record(core.process(f < 4 ? visible : half, f / 30.0), f, log);
    EXPECT_EQ(log, (std::vector<std::string>{"F1"}));
    EXPECT_TRUE(core.seen(0));
    // Compared with the corners of the whole print, including those under the cover, so the
    // visible part alone must fix the homography to within three pixels.
    EXPECT_LT(
        testing::maxCornerError(projectPoints(core.homography(0), targets_[0].corners()), truth.corners),
        3.0);
}

TEST_F(SequenceTest, ADimmerLightKeepsTheTrackAccurate) {
    TrackingCore core(targets_, kCamera);
    testing::ViewTruth truth;
    const cv::Mat bright = testing::toGray(frameWith(PrintView{25, 0, 10, 0.6}, &truth));
    cv::Mat dim;
    // Each pixel becomes 0.55 * value + 20, so 0 turns into 20 and 200 into 130. Contrast shrinks
    // along with brightness.
    bright.convertTo(dim, CV_8U, 0.55, 20);
    std::vector<std::string> log;
    for (int f = 0; f < 12; ++f)
        record(core.process(f < 4 ? bright : dim, f / 30.0), f, log);
    EXPECT_EQ(log, (std::vector<std::string>{"F1"}));
    EXPECT_LT(
        testing::maxCornerError(projectPoints(core.homography(0), targets_[0].corners()), truth.corners),
        2.0);

    // Recognised from scratch under the dim light too.
    TrackingCore cold(targets_, kCamera);
    // A new core has no track from the bright frames to lean on. One frame is enough for seen,
    // whereas the found event takes two.
    cold.process(dim, 0);
    EXPECT_TRUE(cold.seen(0));
}

TEST_F(SequenceTest, FollowsAMovingPrintWithoutDriftAndSearchesOnlyOnSchedule) {
    TrackerSettings settings;
    // Over 60 frames this allows at most 1 + 60 / 10 = 7 searches, the limit checked at the end.
    settings.redetectEvery = 10;
    TrackingCore core(targets_, kCamera, settings);
    int searches = 0;
    double worst = 0;
    for (int f = 0; f < 60; ++f) {
        // A slow sway: tilt, roll and position change a little every frame.
        const double phase = f / 60.0 * 2 * CV_PI;
        testing::ViewTruth truth;
        const cv::Mat frame = frameWith(PrintView{25 * std::sin(phase),
                                                  10 * std::sin(2 * phase),
                                                  15 * std::cos(phase),
                                                  0.55,
                                                  {0.08 * std::sin(phase), 0.05 * std::cos(phase)}},
                                        &truth);
        const auto report = core.process(testing::toGray(frame), f / 30.0);
        searches += report.detectionRan;
        // Stops at the first frame without the print, because the homography read below would not
        // describe this view.
        ASSERT_TRUE(core.seen(0)) << "frame " << f;
        // Keeps the largest error of the whole run, so drift that builds up slowly shows in the
        // later frames.
        worst = std::max(worst, testing::maxCornerError(
                                    projectPoints(core.homography(0), targets_[0].corners()), truth.corners));
    }
    EXPECT_LT(worst, 2.5);
    // One search to find it, then one every ten frames at most while it is followed.
    EXPECT_LE(searches, 1 + 60 / 10);
}

TEST_F(SequenceTest, LostWithinTheHysteresisAfterLeavingTheFrame) {
    TrackingCore core(targets_, kCamera);
    std::vector<std::string> log;
    int goneFrom = -1;
    for (int f = 0; f < 40; ++f) {
        // Slides right by 4 % of the frame width per frame; it starts to leave at frame 10.
        const double shift = f < 10 ? 0 : (f - 10) * 0.04;
        testing::ViewTruth truth;
        const cv::Mat frame = frameWith(PrintView{0, 0, 0, 0.4, {shift, 0}}, &truth);
        // Set once, at the first frame with no part of the print inside. If the print never left,
        // it would stay at -1 and the last check would fail.
        if (goneFrom < 0 && shareInsideFrame(truth.corners, {640, 480}) == 0) goneFrom = f;
        record(core.process(testing::toGray(frame), f / 30.0), f, log);
    }
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "F1");
    ASSERT_EQ(log[1][0], 'L');
    // Turns an entry such as "L27" into 27.
    const int lostAt = std::stoi(log[1].substr(1));
    EXPECT_GT(lostAt, 12) << "lost while most of the print was still in view";
    // With goneFrom as the first miss, goneFrom + 2 is the third: if the print is gone from frame
    // 27, it must be lost by 29.
    EXPECT_LE(lostAt, goneFrom + 2) << "lost more than three frames after it left";
}

TEST_F(SequenceTest, StillPrintPoseJitterIsSmallAfterFiltering) {
    // Sensor noise on a still view: the filtered corners must stay put.
    TrackingCore core(targets_, kCamera);
    const cv::Mat clean = testing::toGray(frameWith(PrintView{15, 5, 0, 0.5}));
    // A fixed seed gives the same noise on each run.
    cv::RNG rng(5);
    std::vector<std::array<glm::vec2, 4>> corners;
    for (int f = 0; f < 60; ++f) {
        cv::Mat noisy = clean.clone();
        // Signed 16-bit values hold negative noise and sums beyond 255. Converting back to 8 bits
        // then clamps to 0..255 instead of wrapping round.
        cv::Mat noise(noisy.size(), CV_16S);
        rng.fill(noise, cv::RNG::NORMAL, 0, 4);
        cv::Mat sum;
        noisy.convertTo(sum, CV_16S);
        sum += noise;
        sum.convertTo(noisy, CV_8U);
        const auto report = core.process(noisy, f / 30.0);
        // Skips the first ten frames so that finding the print and settling the filter do not
        // count. That leaves at most 50 samples, of which more than 40 must have a pose.
        if (f >= 10 && report.poses[0]) corners.push_back(report.poses[0]->corners);
    }
    ASSERT_GT(corners.size(), 40u);
    glm::vec2 mean[4] = {};
    for (const auto& c : corners)
        for (int i = 0; i < 4; ++i)
            mean[i] += c[size_t(i)] / float(corners.size());
    double sq = 0;
    for (const auto& c : corners)
        for (int i = 0; i < 4; ++i)
            sq += glm::dot(c[size_t(i)] - mean[i], c[size_t(i)] - mean[i]);
    // Root mean square distance of a corner from its own average position. A constant offset from
    // the true place does not count here, only movement between frames.
    const double rmsPx = std::sqrt(sq / (corners.size() * 4));
    EXPECT_LT(rmsPx, 0.3);
}

} // namespace
} // namespace engine::tracking
