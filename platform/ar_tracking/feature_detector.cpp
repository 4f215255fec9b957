#include "platform/ar_tracking/feature_detector.h"

#include <algorithm>

namespace engine::tracking {

FeatureDetector::FeatureDetector(const FeatureSettings& settings)
    : settings_(settings),
      orb_(cv::ORB::create(int(settings.maxFeatures * settings.oversample), settings.scaleFactor,
                           settings.levels, 31, 0, 2, cv::ORB::HARRIS_SCORE, 31, settings.fastThreshold)) {}

Features FeatureDetector::detect(const cv::Mat& gray) const {
    Features features;
    std::vector<cv::KeyPoint> corners;
    orb_->detect(gray, corners);
    features.keypoints = spreadKeypoints(std::move(corners), gray.size(), settings_.maxFeatures,
                                         settings_.gridColumns, settings_.gridRows);
    orb_->compute(gray, features.keypoints, features.descriptors);
    return features;
}

std::vector<cv::KeyPoint> spreadKeypoints(std::vector<cv::KeyPoint> keypoints, cv::Size imageSize, int budget,
                                          int gridColumns, int gridRows) {
    if (int(keypoints.size()) <= budget) return keypoints;
    std::stable_sort(keypoints.begin(), keypoints.end(),
                     [](const cv::KeyPoint& a, const cv::KeyPoint& b) { return a.response > b.response; });
    const int cells = gridColumns * gridRows;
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
