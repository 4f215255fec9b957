#pragma once
// One search index over the descriptors of every target: a frame's features are matched once,
// whatever the number of targets, and each row knows the target and keypoint it came from. A large
// dataset is searched in two stages: an index over each target's most repeatable features names
// the few targets most likely in view, then the frame is matched against all of theirs.

#include "platform/ar_tracking/candidate_matcher.h"
#include "platform/ar_tracking/hash_index.h"
#include "platform/ar_tracking/target_dataset.h"

#include <opencv2/core.hpp>

#include <memory>
#include <vector>

namespace engine::tracking {

class DescriptorIndex {
  public:
    /// Builds the index over all targets' descriptors (locality-sensitive hashing, hash_index.h).
    /// Beyond `maxRows` descriptors in all, every target keeps an even share of its own: those
    /// found in most of the builder's views (an even subset without that measure). The targets
    /// must outlive the index.
    explicit DescriptorIndex(const std::vector<TargetRecord>& targets, size_t maxRows = 200000);

    /// Matches each query row to its nearest neighbour, kept when it is within `maxDistance` bits and
    /// closer than `ratio` times the nearest rival: a row that is not a copy of the same spot of the
    /// same print (the dataset holds each spot as seen at several sizes and slants). When the index
    /// holds a share of the targets' rows, the targets with most matches are matched again against
    /// all their features.
    std::vector<FeatureMatch> match(const cv::Mat& queryDescriptors, float ratio, int maxDistance) const;

    size_t rows() const { return targetOfRow_.size(); }
    /// Whether the index holds only a share of the targets' rows.
    bool partial() const { return partial_; }

  private:
    std::vector<FeatureMatch> matchIndexed(const cv::Mat& queryDescriptors, float ratio,
                                           int maxDistance) const;

    const std::vector<TargetRecord>& targets_;
    bool partial_ = false;
    std::vector<int> targetOfRow_;
    std::vector<int> keypointOfRow_;
    std::vector<cv::Point2f> placeOfRow_; // the keypoint's position on its print, reference px
    std::unique_ptr<HashIndex> index_;
};

} // namespace engine::tracking
