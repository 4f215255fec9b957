// Frame features within a part of the frame: a band searched for new prints, minus the prints
// already followed.

#include "platform/ar_tracking/feature_detector.h"
#include "synthetic_scene.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace engine::tracking {
namespace {

TEST(FeatureDetector, ARegionSearchKeepsToTheRegionOutsideTheSkippedQuads) {
    const cv::Mat gray = testing::toGray(testing::makePrint(61));
    const FeatureDetector detector;
    const cv::Rect band(0, 120, 640, 200);
    const std::vector<cv::Point2f> quad = {{100, 100}, {300, 110}, {290, 300}, {90, 280}};
    const Features features = detector.detect(gray, band, {quad});

    ASSERT_GT(features.keypoints.size(), 100u);
    EXPECT_EQ(features.descriptors.rows, int(features.keypoints.size()));
    bool nearBandEdge = false;
    for (const auto& kp : features.keypoints) {
        EXPECT_TRUE(cv::Rect2f(band).contains(kp.pt)) << kp.pt;
        EXPECT_LT(cv::pointPolygonTest(quad, kp.pt, true), 1.0) << kp.pt;
        nearBandEdge = nearBandEdge || kp.pt.y < band.y + 20 || kp.pt.y > band.br().y - 20;
    }
    // ORB's own margin is taken from outside the band, not from inside it.
    EXPECT_TRUE(nearBandEdge);
    // The budget follows the part's share of the frame.
    const Features whole = detector.detect(gray);
    EXPECT_LT(features.keypoints.size(), whole.keypoints.size() * 2 / 5);

    // The whole frame less the quad holds more; a frame wholly skipped holds nothing.
    const Features all = detector.detect(gray, cv::Rect(0, 0, 640, 480), {quad});
    EXPECT_GT(all.keypoints.size(), features.keypoints.size());
    EXPECT_TRUE(detector.detect(gray, band, {{{0, 0}, {640, 0}, {640, 480}, {0, 480}}}).keypoints.empty());
}

} // namespace
} // namespace engine::tracking
