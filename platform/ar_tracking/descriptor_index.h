#pragma once
// One search index over the descriptors of every target: a frame's features are matched once,
// whatever the number of targets, and each row knows the target and keypoint it came from. A large
// dataset is searched in two stages: an index over each target's most repeatable features names
// the few targets most likely in view, then the frame is matched against all of theirs.

#include "platform/ar_tracking/candidate_matcher.h"
#include "platform/ar_tracking/hash_index.h"
#include "platform/ar_tracking/search_tables.h"
#include "platform/ar_tracking/target_dataset.h"

#include <opencv2/core.hpp>
#include <opencv2/flann.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace engine::tracking {

/// Goes up whenever the index would choose other rows or key them otherwise: stored tables of
/// another scheme are not taken.
inline constexpr uint32_t kSearchScheme = 1;
/// Descriptors the index holds at most; a larger dataset is searched in two stages.
inline constexpr size_t kIndexRowLimit = 200000;

class DescriptorIndex {
  public:
    /// Builds the index over all targets' descriptors (locality-sensitive hashing, hash_index.h),
    /// or takes `stored` when it was made for these targets with this scheme and row limit.
    /// Beyond `maxRows` descriptors in all, every target keeps an even share of its own: those
    /// found in most of the builder's views (an even subset without that measure). The targets
    /// must outlive the index.
    explicit DescriptorIndex(const std::vector<TargetRecord>& targets, size_t maxRows = kIndexRowLimit,
                             const SearchTables* stored = nullptr);

    /// Matches each query row to its nearest neighbour, kept when it is within `maxDistance` bits and
    /// closer than `ratio` times the nearest rival: a row that is not a copy of the same spot of the
    /// same print (the dataset holds each spot as seen at several sizes and slants). When the index
    /// holds a share of the targets' rows, the targets with most matches are matched again against
    /// all their features.
    std::vector<FeatureMatch> match(const cv::Mat& queryDescriptors, float ratio, int maxDistance) const;

    size_t rows() const { return targetOfRow_.size(); }
    /// Whether the index holds only a share of the targets' rows.
    bool partial() const { return partial_; }
    /// Whether the index was taken from stored tables rather than built.
    bool fromStore() const { return fromStore_; }
    /// The first stage's index of a large dataset as its file stores it; nothing for a dataset
    /// searched whole (its index is quick to build).
    std::optional<SearchTables> tables() const;

  private:
    bool fits(const SearchTables& stored, double keep) const;
    void take(const SearchTables& stored);
    cv::Mat gatherRows();
    std::vector<Nearest> search(const cv::Mat& queryDescriptors) const;
    std::vector<FeatureMatch> matchIndexed(const cv::Mat& queryDescriptors, float ratio,
                                           int maxDistance) const;

    const std::vector<TargetRecord>& targets_;
    size_t rowLimit_ = 0;
    bool partial_ = false;
    bool fromStore_ = false;
    std::vector<int> targetOfRow_;
    std::vector<int> keypointOfRow_;
    std::vector<cv::Point2f> placeOfRow_; // the keypoint's position on its print, reference px
    cv::Mat all_;                         // the indexed rows; OpenCV's index keeps pointers into them
    std::unique_ptr<cv::flann::Index> index_; // all rows
    std::unique_ptr<HashIndex> hashed_;       // a share of the rows
};

} // namespace engine::tracking
