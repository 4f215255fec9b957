#include "platform/ar_tracking/feature_ranking.h"

#include "platform/ar_tracking/feature_detector.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace engine::tracking {
namespace {

constexpr int kFrameWidth = 640, kFrameHeight = 480;
const cv::Size kFrame(kFrameWidth, kFrameHeight);
constexpr double kFocal = 554; // px: a 60-degree field of view across the frame's width
constexpr double kMaxTiltDeg = 60;
constexpr int kMaxDistance = 64; // Hamming bits, as the detector matches
constexpr float kSamePlacePx = 3;

// A print of `size` px seen by the frame's camera: turned in its plane, tilted about an axis in its
// plane, and as wide as `fill` of the frame when it faces the camera.
cv::Matx33d viewOf(cv::Size size, double rollDeg, double tiltDeg, double axisDeg, double fill) {
    const double roll = rollDeg * CV_PI / 180, tilt = tiltDeg * CV_PI / 180, axis = axisDeg * CV_PI / 180;
    cv::Matx31d rotation(std::cos(axis) * tilt, std::sin(axis) * tilt, 0);
    cv::Matx33d tilted;
    cv::Rodrigues(rotation, tilted);
    const cv::Matx33d turned(std::cos(roll), -std::sin(roll), 0, std::sin(roll), std::cos(roll), 0, 0, 0, 1);
    const cv::Matx33d r = tilted * turned;
    const double depth = kFocal * size.width / (fill * kFrame.width);
    const double cx = size.width / 2.0, cy = size.height / 2.0;
    // Print point (u, v) lies at R (u - cx, v - cy, 0) + (0, 0, depth) in front of the camera.
    const cv::Matx33d plane(r(0, 0), r(0, 1), -r(0, 0) * cx - r(0, 1) * cy, //
                            r(1, 0), r(1, 1), -r(1, 0) * cx - r(1, 1) * cy, //
                            r(2, 0), r(2, 1), depth - r(2, 0) * cx - r(2, 1) * cy);
    const cv::Matx33d k(kFocal, 0, kFrame.width / 2.0, 0, kFocal, kFrame.height / 2.0, 0, 0, 1);
    return k * plane;
}

// The print as the camera would film it: on a grey ground, blurred, in other light, with noise.
cv::Mat filmed(const cv::Mat& reference, const cv::Matx33d& view, cv::RNG& rng) {
    cv::Mat frame(kFrame, CV_8U, cv::Scalar(rng.uniform(60, 200)));
    cv::warpPerspective(reference, frame, cv::Mat(view), kFrame, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    const double sigma = rng.uniform(0.0, 1.6);
    if (sigma > 0.3) cv::GaussianBlur(frame, frame, cv::Size(0, 0), sigma);
    cv::Mat noise(kFrame, CV_16S);
    rng.fill(noise, cv::RNG::NORMAL, 0, rng.uniform(0.0, 6.0));
    cv::Mat lit;
    frame.convertTo(lit, CV_16S, rng.uniform(0.6, 1.3), rng.uniform(-25.0, 25.0));
    lit += noise;
    lit.convertTo(frame, CV_8U);
    return frame;
}

// The reference features by where a view shows them, in cells of kSamePlacePx: a frame feature is
// compared only with those at its own place.
class PlaceGrid {
  public:
    explicit PlaceGrid(const std::vector<cv::Point2f>& seenAt) : cells_(size_t(kColumns * kRows)) {
        for (size_t i = 0; i < seenAt.size(); ++i) {
            const int c = cellOf(seenAt[i]);
            if (c >= 0) cells_[size_t(c)].push_back(int(i));
        }
        seenAt_ = &seenAt;
    }

    /// The reference feature within kSamePlacePx of `at` whose descriptor is nearest, if within
    /// kMaxDistance; -1 when none is.
    int nearestAlike(cv::Point2f at, const cv::Mat& descriptor, const cv::Mat& descriptors) const {
        int best = -1;
        double bestDistance = kMaxDistance + 1;
        const int cx = int(at.x / kSamePlacePx), cy = int(at.y / kSamePlacePx);
        for (int y = std::max(0, cy - 1); y <= std::min(kRows - 1, cy + 1); ++y)
            for (int x = std::max(0, cx - 1); x <= std::min(kColumns - 1, cx + 1); ++x)
                for (const int i : cells_[size_t(y * kColumns + x)]) {
                    const cv::Point2f offset = (*seenAt_)[size_t(i)] - at;
                    if (offset.dot(offset) > kSamePlacePx * kSamePlacePx) continue;
                    const double d = cv::norm(descriptor, descriptors.row(i), cv::NORM_HAMMING);
                    if (d < bestDistance) best = i, bestDistance = d;
                }
        return best;
    }

  private:
    static constexpr int kColumns = int(kFrameWidth / kSamePlacePx) + 1;
    static constexpr int kRows = int(kFrameHeight / kSamePlacePx) + 1;

    static int cellOf(cv::Point2f p) {
        if (!(p.x >= 0 && p.y >= 0 && p.x < kFrameWidth && p.y < kFrameHeight)) return -1;
        return int(p.y / kSamePlacePx) * kColumns + int(p.x / kSamePlacePx);
    }

    std::vector<std::vector<int>> cells_;
    const std::vector<cv::Point2f>* seenAt_ = nullptr;
};

} // namespace

std::vector<uint8_t> featureHits(const cv::Mat& reference, const std::vector<cv::KeyPoint>& keypoints,
                                 const cv::Mat& descriptors) {
    std::vector<uint8_t> hits(keypoints.size(), 0);
    if (keypoints.empty() || reference.empty()) return hits;
    const FeatureDetector detector; // the frame detector's own settings
    cv::RNG rng(0x5eed);
    std::vector<cv::Point2f> places;
    for (const auto& kp : keypoints)
        places.push_back(kp.pt);
    for (int v = 0; v < kRankingViews; ++v) {
        const cv::Matx33d view =
            viewOf(reference.size(), rng.uniform(-180.0, 180.0), rng.uniform(0.0, kMaxTiltDeg),
                   rng.uniform(0.0, 360.0), rng.uniform(0.25, 0.9));
        const Features frame = detector.detect(filmed(reference, view, rng));
        std::vector<cv::Point2f> seenAt;
        cv::perspectiveTransform(places, seenAt, cv::Mat(view));
        const PlaceGrid grid(seenAt);
        std::vector<uint8_t> hitHere(keypoints.size(), 0);
        for (size_t q = 0; q < frame.keypoints.size(); ++q) {
            const int best =
                grid.nearestAlike(frame.keypoints[q].pt, frame.descriptors.row(int(q)), descriptors);
            if (best >= 0) hitHere[size_t(best)] = 1;
        }
        for (size_t i = 0; i < hits.size(); ++i)
            hits[i] = uint8_t(hits[i] + hitHere[i]);
    }
    return hits;
}

void keepOftenFound(TargetRecord& target) {
    if (target.featureHits.size() != target.keypoints.size()) return;
    std::vector<cv::KeyPoint> keypoints;
    std::vector<uint8_t> hits;
    std::vector<int> rows;
    for (size_t i = 0; i < target.keypoints.size(); ++i)
        if (target.featureHits[i] >= kOftenFoundHits) {
            keypoints.push_back(target.keypoints[i]);
            hits.push_back(target.featureHits[i]);
            rows.push_back(int(i));
        }
    cv::Mat descriptors(int(rows.size()), target.descriptors.cols, target.descriptors.type());
    for (size_t k = 0; k < rows.size(); ++k)
        target.descriptors.row(rows[k]).copyTo(descriptors.row(int(k)));
    target.keypoints = std::move(keypoints);
    target.featureHits = std::move(hits);
    target.descriptors = descriptors;
}

} // namespace engine::tracking
