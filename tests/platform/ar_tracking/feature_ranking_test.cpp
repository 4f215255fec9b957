// Reference features scored by how often simulated camera views find them at their own place.

#include "platform/ar_tracking/dataset_builder.h"
#include "platform/ar_tracking/feature_ranking.h"
#include "synthetic_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace engine::tracking {
namespace {

TEST(FeatureRanking, FeaturesThatDoNotDescribeTheirPlaceScoreNoHits) {
    const cv::Mat print = testing::makePrint(5);
    const TargetRecord target = buildTarget(print, "print", 20, "print 5");
    const cv::Mat reference = testing::toGray(print);
    ASSERT_EQ(reference.size(), target.referenceSize);
    ASSERT_EQ(target.featureHits, featureHits(reference, target.keypoints, target.descriptors));

    // Every other feature gets the descriptor of a far corner of the print: its own place no
    // longer shows it, and the views must stop finding it there.
    cv::Mat descriptors = target.descriptors.clone();
    const int n = descriptors.rows;
    for (int i = 0; i < n; i += 2)
        target.descriptors.row((i + n / 2 + 1) % n).copyTo(descriptors.row(i));
    const auto hits = featureHits(reference, target.keypoints, descriptors);
    ASSERT_EQ(hits.size(), size_t(n));
    double kept = 0, moved = 0;
    for (int i = 0; i < n; ++i) {
        EXPECT_LE(hits[size_t(i)], kRankingViews);
        (i % 2 ? kept : moved) += hits[size_t(i)];
    }
    EXPECT_GT(kept / (n / 2), 1.0) << "features found in a view on average";
    EXPECT_LT(moved, kept / 10);
    EXPECT_EQ(hits, featureHits(reference, target.keypoints, descriptors))
        << "the same print scores the same";
}

TEST(FeatureRanking, NothingToScore) {
    EXPECT_TRUE(featureHits(cv::Mat(), {}, cv::Mat()).empty());
    EXPECT_EQ(featureHits(cv::Mat(), {cv::KeyPoint(1, 1, 7)}, cv::Mat(1, 32, CV_8U, cv::Scalar(0))),
              std::vector<uint8_t>{0});
}

} // namespace
} // namespace engine::tracking
