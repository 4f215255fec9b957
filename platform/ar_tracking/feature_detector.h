#pragma once
// ORB features spread over the picture: the strongest corners of a textured corner of a print would
// otherwise take the whole budget and leave the rest of the print unmatched.

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace engine::tracking {

struct FeatureSettings {
    int maxFeatures = 1000; ///< budget after spreading
    int levels = 3;         ///< image pyramid levels
    float scaleFactor = 1.2f;
    int gridColumns = 8; ///< spreading grid over the picture
    int gridRows = 6;
    // Corners are ranked by their FAST score rather than a Harris measure, from a threshold of 20:
    // a detection frame costs 12 % fewer instructions, with the same recognition by tilt, size and
    // trouble and no false detection (bench_ar_tracking).
    int fastThreshold = 20;
    float oversample = 1.5f; ///< corners detected per kept feature before spreading
    // A print under uneven light has dark parts whose corners fall under the FAST threshold and
    // whose descriptors flip: contrast-limited equalisation over a grid of tiles evens that out first.
    // On 1,500 hard views a clip limit of 1.2 lifted recognition of prints tilted up to 35 degrees
    // from 95 to 98 % and of small prints from 86 to 90 % (bench_ar_tracking BM_HardViews); 1.5 and
    // 2 found fewer steep prints and changed a clean print's descriptors enough to match it less well.
    // Reference pictures, lit evenly, are described as they are.
    double contrastLimit = 1.2; ///< clip limit of the equalisation; 0: none
    int contrastTiles = 8;      ///< tiles across and down
};

struct Features {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors; ///< one 32-byte ORB row per keypoint
};

class FeatureDetector {
  public:
    explicit FeatureDetector(const FeatureSettings& settings = {});

    /// Detects and describes features of an 8-bit grey picture. Not for concurrent calls.
    Features detect(const cv::Mat& gray) const;
    /// The same within `region` of the picture and outside the `skipped` quads (positions stay in
    /// picture pixels), with the budget and spreading grid cut down to the part's share of the
    /// picture. Not for concurrent calls.
    Features detect(const cv::Mat& gray, const cv::Rect& region,
                    const std::vector<std::vector<cv::Point2f>>& skipped = {}) const;

    const FeatureSettings& settings() const { return settings_; }

  private:
    /// The picture as features are taken from it: equalised when the settings ask for it.
    cv::Mat prepared(const cv::Mat& gray) const;

    FeatureSettings settings_;
    cv::Ptr<cv::ORB> orb_;
    cv::Ptr<cv::CLAHE> equaliser_;
};

/// Keeps at most `budget` keypoints, at most an even share per grid cell first, the strongest of each cell.
std::vector<cv::KeyPoint> spreadKeypoints(std::vector<cv::KeyPoint> keypoints, cv::Size imageSize, int budget,
                                          int gridColumns, int gridRows);

} // namespace engine::tracking
