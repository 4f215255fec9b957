#pragma once
// The second stage of a search over a large dataset: a frame's descriptors against every feature
// of one candidate print, by exhaustive comparison. The large index holds only each print's most
// repeatable features, enough to tell which prints may be in view but seldom enough to place one.

#include "platform/ar_tracking/hamming.h"
#include "platform/ar_tracking/target_dataset.h"

#include <opencv2/core.hpp>

#include <vector>

namespace engine::tracking {

struct FeatureMatch {
    int target = -1;   ///< index into the dataset
    int keypoint = -1; ///< keypoint of that target
    int query = -1;    ///< row of the frame's descriptors
    int distance = 0;  ///< Hamming distance
};

/// Two descriptors at most this far apart on the print are copies of one spot (seen at other
/// sizes or slants): they do not count as rivals of each other.
inline constexpr float kSameSpotPx = 4;

/// The nearest row of a search when it is within `maxDistance` bits and closer than `ratio` times
/// its rival, the nearest row that is not a copy of its spot (`sameSpot(best, other)`); -1 when not.
/// Without a rival nothing else alike was found: the match is distinct.
template <class SameSpot>
int distinctNearest(const Nearest& nearest, float ratio, int maxDistance, SameSpot&& sameSpot) {
    const int best = nearest.row[0];
    if (best < 0 || nearest.distance[0] > maxDistance) return -1;
    for (int k = 1; k < Nearest::kCount && nearest.row[size_t(k)] >= 0; ++k)
        if (!sameSpot(best, nearest.row[size_t(k)]))
            return nearest.distance[0] < ratio * nearest.distance[size_t(k)] ? best : -1;
    return best;
}

/// Matches each query row to its nearest feature of `target` (number `targetIndex`): kept when
/// within `maxDistance` bits and closer than `ratio` times the nearest feature at another spot.
/// Features the builder's views never found are left out when the target has that measure.
std::vector<FeatureMatch> matchTarget(const cv::Mat& queryDescriptors, const TargetRecord& target,
                                      int targetIndex, float ratio, int maxDistance);

} // namespace engine::tracking
