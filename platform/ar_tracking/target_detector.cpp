/*
 * Finds which known prints are visible in a grey frame and where. Frame features are matched
 * against one index over the targets, the matches are grouped by target, and the best-supported
 * groups get a robust homography fit that must pass an inlier count and a check of the projected
 * outline. A target is known throughout by its position in the target list: in the matches, in
 * `wanted`, in the groups and in the resulting detections.
 */
#include "platform/ar_tracking/target_detector.h"

#include "platform/ar_tracking/quad_check.h"

#include <opencv2/calib3d.hpp>

#include <algorithm>

namespace engine::tracking {

TargetDetector::TargetDetector(const std::vector<TargetRecord>& targets, const DetectorSettings& settings,
                               const SearchTables* searchTables)
    : targets_(targets), settings_(settings), features_(settings.features),
      index_(targets, kIndexRowLimit, searchTables) {}

std::vector<Detection> TargetDetector::detect(const cv::Mat& gray, const std::vector<bool>& wanted,
                                              const cv::Rect& region,
                                              const std::vector<std::vector<cv::Point2f>>& skipped) const {
    std::vector<Detection> found;
    const Features frame = features_.detect(gray, region, skipped);
    if (frame.keypoints.empty()) return found;
    const auto matches = index_.match(frame.descriptors, settings_.ratio, settings_.maxDistance);

    std::vector<std::vector<const FeatureMatch*>> byTarget(targets_.size());
    // A target past the end of `wanted` counts as not wanted, so an empty list finds nothing. The
    // groups hold pointers into `matches`, which must stay unchanged until the fits are done.
    for (const auto& m : matches)
        if (size_t(m.target) < wanted.size() && wanted[size_t(m.target)])
            byTarget[size_t(m.target)].push_back(&m);

    // Chance matches reach a few targets of a large dataset too; the robust fits, the costly part,
    // go to the best-supported ones only.
    std::vector<size_t> candidates;
    for (size_t t = 0; t < targets_.size(); ++t)
        if (int(byTarget[t].size()) >= settings_.minMatches) candidates.push_back(t);
    // Stable, so targets with equally many matches keep their dataset order and the cut below is
    // repeatable.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [&](size_t a, size_t b) { return byTarget[a].size() > byTarget[b].size(); });
    // At least one candidate stays even if the setting is 0 or negative.
    if (candidates.size() > size_t(std::max(1, settings_.maxCandidates)))
        candidates.resize(size_t(std::max(1, settings_.maxCandidates)));

    // In frame pixels: a share of 0.01 of 640x480 is 3072.
    const double minArea = settings_.minAreaShare * gray.cols * gray.rows;
    for (const size_t t : candidates) {
        const auto& group = byTarget[t];
        std::vector<cv::Point2f> ref, seen;
        ref.reserve(group.size());
        seen.reserve(group.size());
        for (const auto* m : group) {
            // The two lists pair up by position, reference pixels first, so the fit maps the
            // reference picture into the frame. A homography needs four such pairs, which
            // minMatches has to ensure.
            ref.push_back(targets_[t].keypoints[size_t(m->keypoint)].pt);
            seen.push_back(frame.keypoints[size_t(m->query)].pt);
        }
        std::vector<uchar> inlierMask;
        cv::Mat h =
            cv::findHomography(ref, seen, cv::USAC_MAGSAC, settings_.reprojectionPx, inlierMask, 2000, 0.995);
        // No model was found; this must come before the conversion to a 3x3 matrix below.
        if (h.empty()) continue;
        const int inliers = cv::countNonZero(inlierMask);
        if (inliers < settings_.minInliers) continue;
        const cv::Matx33d homography(h);
        // Enough inliers can still agree on a folded or tiny outline, so the projected corners are
        // judged as a shape too.
        if (!plausibleQuad(projectPoints(homography, targets_[t].corners()), gray.size(), minArea)) continue;
        found.push_back({int(t), homography, inliers});
    }
    // Best-supported first; equal inlier counts come in no fixed order.
    std::sort(found.begin(), found.end(),
              [](const Detection& a, const Detection& b) { return a.inliers > b.inliers; });
    return found;
}

} // namespace engine::tracking
