#pragma once
// One search index over the descriptors of every target: a frame's features are matched once,
// whatever the number of targets, and each row knows the target and keypoint it came from.

#include "platform/ar_tracking/target_dataset.h"

#include <opencv2/core.hpp>
#include <opencv2/flann.hpp>

#include <memory>
#include <vector>

namespace engine::tracking {

struct FeatureMatch {
    int target = -1;   ///< index into the dataset
    int keypoint = -1; ///< keypoint of that target
    int query = -1;    ///< row of the frame's descriptors
    int distance = 0;  ///< Hamming distance
};

class DescriptorIndex {
  public:
    /// Builds the index over all targets' descriptors (locality-sensitive hashing for binary descriptors).
    /// Beyond `maxRows` descriptors in all, every target keeps an even share of its own.
    explicit DescriptorIndex(const std::vector<TargetRecord>& targets, size_t maxRows = 300000);

    /// Matches each query row to its nearest neighbour, kept when it is within `maxDistance` bits and
    /// closer than `ratio` times the nearest rival: a row that is not a copy of the same spot of the
    /// same print (the dataset holds each spot as seen at several sizes and slants).
    std::vector<FeatureMatch> match(const cv::Mat& queryDescriptors, float ratio, int maxDistance) const;

    size_t rows() const { return targetOfRow_.size(); }

  private:
    cv::Mat all_; // the index keeps pointers into these rows
    std::vector<int> targetOfRow_;
    std::vector<int> keypointOfRow_;
    std::vector<cv::Point2f> placeOfRow_; // the keypoint's position on its print, reference px
    std::unique_ptr<cv::flann::Index> index_;
};

} // namespace engine::tracking
