/*
 * Finds ORB corners in a grey picture, thins them evenly over a grid and describes those kept.
 * Both detect() forms equalise, detect more corners than needed, thin them with spreadKeypoints
 * and then compute descriptors; the region form does so on a masked crop. They share one ORB
 * object, whose feature limit the region form changes and puts back, which is why calls on one
 * detector must not overlap.
 */
#include "platform/ar_tracking/feature_detector.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace engine::tracking {

FeatureDetector::FeatureDetector(const FeatureSettings& settings)
    : settings_(settings),
      orb_(cv::ORB::create(int(settings.maxFeatures * settings.oversample), settings.scaleFactor,
                           settings.levels, 31, 0, 2, cv::ORB::FAST_SCORE, 31, settings.fastThreshold)) {
    if (settings.contrastLimit > 0)
        equaliser_ = cv::createCLAHE(settings.contrastLimit,
                                     cv::Size(std::max(1, settings.contrastTiles), std::max(1, settings.contrastTiles)));
}

cv::Mat FeatureDetector::prepared(const cv::Mat& gray) const {
    // Without an equaliser the result shares the caller's pixels instead of copying them.
    if (!equaliser_) return gray;
    cv::Mat out;
    equaliser_->apply(gray, out);
    return out;
}

Features FeatureDetector::detect(const cv::Mat& picture) const {
    const cv::Mat gray = prepared(picture);
    Features features;
    std::vector<cv::KeyPoint> corners;
    orb_->detect(gray, corners);
    features.keypoints = spreadKeypoints(std::move(corners), gray.size(), settings_.maxFeatures,
                                         settings_.gridColumns, settings_.gridRows);
    // Described after thinning, so dropped corners cost no descriptor. compute() may itself remove
    // keypoints it cannot describe, which keeps one row per keypoint.
    orb_->compute(gray, features.keypoints, features.descriptors);
    return features;
}

Features FeatureDetector::detect(const cv::Mat& gray, const cv::Rect& region,
                                 const std::vector<std::vector<cv::Point2f>>& skipped) const {
    const cv::Rect whole(0, 0, gray.cols, gray.rows);
    const cv::Rect inside = region.empty() ? whole : region & whole;
    if (inside == whole && skipped.empty()) return detect(gray);
    Features features;
    if (inside.empty()) return features;
    // ORB leaves a margin of a patch radius unused at the picture's edges; the region is widened by
    // it so that corners near the region's own edges are still found.
    const int margin = orb_->getEdgeThreshold();
    const cv::Rect padded = cv::Rect(inside.x - margin, inside.y - margin, inside.width + 2 * margin,
                                     inside.height + 2 * margin) &
                            whole;
    // Equalised after cropping, so the tiles span the crop with its margin, not the whole picture.
    const cv::Mat part = prepared(gray(padded));
    cv::Mat mask(part.size(), CV_8U, cv::Scalar(0));
    mask(cv::Rect(inside.tl() - padded.tl(), inside.size())).setTo(255);
    for (const auto& quad : skipped) {
        std::vector<cv::Point> corners;
        for (const auto& p : quad)
            corners.emplace_back(cvRound(p.x - padded.x), cvRound(p.y - padded.y));
        if (corners.size() >= 3) cv::fillConvexPoly(mask, corners, cv::Scalar(0));
    }
    // Counts open pixels only: an unobstructed 320 x 240 region of a 640 x 480 picture has a share
    // of 0.25, so the defaults keep 250 of up to 375 detected corners, over a 4 x 3 grid.
    const double share = double(cv::countNonZero(mask)) / whole.area();
    if (share <= 0) return features;
    const int budget = std::max(1, int(std::lround(settings_.maxFeatures * share)));
    std::vector<cv::KeyPoint> corners;
    orb_->setMaxFeatures(int(budget * settings_.oversample));
    orb_->detect(part, corners, mask);
    // Without this the next whole picture would be searched with this part's smaller limit.
    orb_->setMaxFeatures(int(settings_.maxFeatures * settings_.oversample));
    const int columns =
        std::max(1, int(std::lround(settings_.gridColumns * double(inside.width) / gray.cols)));
    const int rows = std::max(1, int(std::lround(settings_.gridRows * double(inside.height) / gray.rows)));
    features.keypoints = spreadKeypoints(std::move(corners), part.size(), budget, columns, rows);
    orb_->compute(part, features.keypoints, features.descriptors);
    // Moved to picture pixels last, as compute() needs positions within the crop.
    for (auto& kp : features.keypoints)
        kp.pt += cv::Point2f(float(padded.x), float(padded.y));
    return features;
}

std::vector<cv::KeyPoint> spreadKeypoints(std::vector<cv::KeyPoint> keypoints, cv::Size imageSize, int budget,
                                          int gridColumns, int gridRows) {
    if (int(keypoints.size()) <= budget) return keypoints;
    // Strongest first, so each cell fills with its best corners; the stable sort keeps detection
    // order among equal scores.
    std::stable_sort(keypoints.begin(), keypoints.end(),
                     [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return a.response > b.response; });
    const int cells = gridColumns * gridRows;
    // Rounded up: 1000 over 48 cells gives 21 each, 1008 in all, so the loop below has to check
    // the budget as well as the share.
    const int share = std::max(1, (budget + cells - 1) / cells);
    std::vector<int> perCell(cells, 0);
    std::vector<cv::KeyPoint> kept, spare;
    kept.reserve(budget);
    for (const auto& kp : keypoints) {
        const int cx = std::clamp(int(kp.pt.x * gridColumns / imageSize.width), 0, gridColumns - 1);
        const int cy = std::clamp(int(kp.pt.y * gridRows / imageSize.height), 0, gridRows - 1);
        int& n = perCell[cy * gridColumns + cx];
        if (n < share && int(kept.size()) < budget) {
            ++n;
            kept.push_back(kp);
        } else {
            spare.push_back(kp);
        }
    }
    // Cells with little texture leave budget over; the strongest remaining corners take it.
    for (size_t i = 0; i < spare.size() && int(kept.size()) < budget; ++i)
        kept.push_back(spare[i]);
    return kept;
}

} // namespace engine::tracking
