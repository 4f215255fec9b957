// One search index over every target's descriptors.

#include "platform/ar_tracking/dataset_builder.h"
#include "platform/ar_tracking/descriptor_index.h"
#include "platform/ar_tracking/feature_detector.h"
#include "synthetic_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace engine::tracking {
namespace {

// Checks that frame descriptors are matched to the right target when one index holds the
// descriptors of several. The fixture builds three targets from prints 40, 41 and 42 and takes
// frame features from print 41, so correct matches fall on target 1. The tests build an index,
// whole or capped at a number of rows, send it the frame's descriptors and count the matches per
// target. Two tests without the fixture cover an empty dataset and a target with two features.
class DescriptorIndexTest : public ::testing::Test {
  protected:
    DescriptorIndexTest() {
        for (int i = 0; i < 3; ++i)
            targets_.push_back(buildTarget(testing::makePrint(40 + uint64_t(i)), "t", 20, "print"));
        frame_ = FeatureDetector().detect(testing::toGray(testing::makePrint(41))); // target 1, straight on
    }
    std::map<int, int> matchesPerTarget(const DescriptorIndex& index) const {
        std::map<int, int> count;
        for (const auto& m : index.match(frame_.descriptors, 0.8f, 64)) {
            ++count[m.target];
            // A match names a row within its own target, not a row of the joint index, so the
            // bound is that target's descriptor count.
            EXPECT_LT(m.keypoint, targets_[size_t(m.target)].descriptors.rows);
            EXPECT_LT(m.query, frame_.descriptors.rows);
        }
        return count;
    }
    std::vector<TargetRecord> targets_;
    Features frame_;
};

TEST_F(DescriptorIndexTest, MatchesGoToTheTargetInView) {
    const DescriptorIndex index(targets_);
    size_t rows = 0;
    for (const auto& t : targets_)
        rows += size_t(t.descriptors.rows);
    EXPECT_EQ(index.rows(), rows);
    EXPECT_FALSE(index.partial());
    auto count = matchesPerTarget(index);
    EXPECT_GT(count[1], 100);
    // The bound uses integer division: with 150 matches on target 1, the other two together may
    // have at most 14.
    EXPECT_LT(count[0] + count[2], count[1] / 10);
}

TEST_F(DescriptorIndexTest, ALargeDatasetIndexesAShareAndMatchesTheLikeliestTargetsInFull) {
    size_t rows = 0;
    for (const auto& t : targets_)
        rows += size_t(t.descriptors.rows);
    const auto full = matchesPerTarget(DescriptorIndex(targets_));
    // Features found in the builder's views (the share kept), or without that measure (a dataset
    // of the first version) an even share: the target in view stands out either way, and is
    // matched against all its features again.
    std::vector<TargetRecord> unmeasured = targets_;
    // Without hits the index has no measure to choose features by, so this copy takes the path of
    // the even share.
    for (auto& t : unmeasured)
        t.featureHits.clear();
    for (const auto* set : {&targets_, &unmeasured}) {
        const DescriptorIndex index(*set, rows / 10);
        EXPECT_TRUE(index.partial());
        // Each target may go one row over its share. With 3000 rows in three targets the cap is
        // 300, so 250 to 303 indexed rows pass.
        EXPECT_LE(index.rows(), rows / 10 + set->size());
        EXPECT_GE(index.rows(), rows / 12);
        std::map<int, int> count;
        for (const auto& m : index.match(frame_.descriptors, 0.8f, 64)) {
            ++count[m.target];
            EXPECT_LT(m.keypoint, (*set)[size_t(m.target)].descriptors.rows);
        }
        // The full index must have matched target 1 at all, or at() throws here.
        EXPECT_GT(count[1], full.at(1) / 2) << count[1] << " of " << full.at(1);
        EXPECT_GT(count[1], 5 * std::max(count[0], count[2]))
            << count[0] << " " << count[1] << " " << count[2];
    }
}

TEST_F(DescriptorIndexTest, MatchesDoNotDependOnWhatRanBeforeTheBuild) {
    const auto matched = [&] {
        // The index is built inside the lambda so that each call repeats the build as well as the
        // search.
        const DescriptorIndex index(targets_);
        std::vector<std::pair<int, int>> pairs;
        for (const auto& m : index.match(frame_.descriptors, 0.8f, 64))
            pairs.emplace_back(m.query, m.keypoint);
        return pairs;
    };
    const auto first = matched();
    for (int i = 0; i < 1000; ++i)
        cv::theRNG().next(); // other work on this thread draws random numbers too
    // The state is read after the draws above and before the second build, so the last check shows
    // that neither build nor search moves the thread's generator.
    const uint64 before = cv::theRNG().state;
    EXPECT_EQ(matched(), first);
    EXPECT_EQ(cv::theRNG().state, before);
}

TEST(DescriptorIndex, EmptyDatasetMatchesNothing) {
    const DescriptorIndex index({});
    EXPECT_EQ(index.rows(), 0u);
    EXPECT_TRUE(index.match(cv::Mat(10, 32, CV_8U, cv::Scalar(7)), 0.8f, 64).empty());
}

TEST(DescriptorIndex, APrintOfFewerFeaturesThanNeighboursSoughtIsSearched) {
    // A dataset file may hold such a print; the builder refuses to make one.
    std::vector<TargetRecord> targets(1);
    targets[0].keypoints = {cv::KeyPoint(10, 10, 7), cv::KeyPoint(50, 30, 7)};
    targets[0].descriptors = cv::Mat(2, 32, CV_8U);
    cv::RNG(4).fill(targets[0].descriptors, cv::RNG::UNIFORM, 0, 256);
    const DescriptorIndex index(targets);
    ASSERT_EQ(index.rows(), 2u);
    // The query is a copy of row 1, so the only match expected is keypoint 1 at distance 0.
    const auto found = index.match(targets[0].descriptors.row(1), 0.8f, 64);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].keypoint, 1);
    EXPECT_EQ(found[0].distance, 0);
}

} // namespace
} // namespace engine::tracking
