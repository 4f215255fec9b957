#pragma once
// Finds targets in a frame from scratch: spread ORB features, one match against every target's
// descriptors at once, then a robust homography per target that gathered enough matches.

#include "platform/ar_tracking/descriptor_index.h"
#include "platform/ar_tracking/feature_detector.h"
#include "platform/ar_tracking/target_dataset.h"

#include <opencv2/core.hpp>

#include <vector>

namespace engine::tracking {

struct DetectorSettings {
    FeatureSettings features;    ///< frame features
    float ratio = 0.8f;          ///< nearest / second-nearest distance ratio
    int maxDistance = 64;        ///< Hamming bits
    // Low on purpose: a small or far print of a large dataset gathers few matches, and every
    // detection is confirmed afterwards by re-alignment against the print itself. Frames of prints
    // outside a 100-print dataset gave no false detection at 6 (bench_ar_tracking).
    int minMatches = 8;          ///< matches a target needs before a homography is tried
    int maxCandidates = 8;       ///< targets with the most matches that a homography is tried for
    // A steep print keeps few matches that agree; the re-alignment and its agreement check catch the
    // wrong fits that so few let through. 8 -> 6: 1,500 hard views 92.1 -> 93.0 %, no false positive.
    int minInliers = 6;          ///< inliers a homography needs to count as a detection
    double reprojectionPx = 3.0; ///< inlier threshold of the robust fit
    double minAreaShare = 0.004; ///< smallest quad, as a share of the frame area
};

struct Detection {
    int target = -1;
    cv::Matx33d homography; ///< reference pixels -> frame pixels
    int inliers = 0;
};

class TargetDetector {
  public:
    /// The targets must outlive the detector.
    TargetDetector(const std::vector<TargetRecord>& targets, const DetectorSettings& settings);

    /// Detections among the targets whose entry in `wanted` is true, most inliers first. Only
    /// features inside `region` (empty: the whole frame) and outside the `skipped` quads are used.
    std::vector<Detection> detect(const cv::Mat& gray, const std::vector<bool>& wanted,
                                  const cv::Rect& region = {},
                                  const std::vector<std::vector<cv::Point2f>>& skipped = {}) const;

  private:
    const std::vector<TargetRecord>& targets_;
    DetectorSettings settings_;
    FeatureDetector features_;
    DescriptorIndex index_;
};

} // namespace engine::tracking
