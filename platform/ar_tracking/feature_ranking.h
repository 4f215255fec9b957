#pragma once
// How repeatable each reference feature of a print is: the print is shown to the frame detector
// under simulated camera views (tilted, turned, far and near, blurred, noisy, in other light), and a
// feature scores a hit in each view where it is the nearest reference feature to a frame feature
// found at its own place. A search index over many prints keeps the features with most hits.

#include "platform/ar_tracking/target_dataset.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

namespace engine::tracking {

inline constexpr int kRankingViews = 24; ///< simulated views per print; hits are 0..kRankingViews

/// Hits per keypoint (reference picture pixels). The views are drawn from a fixed seed: the same
/// print always scores the same.
std::vector<uint8_t> featureHits(const cv::Mat& reference, const std::vector<cv::KeyPoint>& keypoints,
                                 const cv::Mat& descriptors);

/// The features a large dataset's second search stage compares a frame with: those found in at
/// least this many views, about a third of a print's. A thousand-print frame found its print as
/// often as with every feature found once.
inline constexpr int kOftenFoundHits = 2;

/// Drops the features found in fewer than kOftenFoundHits views, for a dataset so large that its
/// search uses no others (a record without hits stays whole). A print of a small dataset is found
/// less often without them, at steep slants most.
void keepOftenFound(TargetRecord& target);

} // namespace engine::tracking
