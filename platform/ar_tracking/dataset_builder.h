#pragma once
// Turns print pictures into dataset records: the reference features, the tracking points and a
// feature-richness rating. Pictures too small or too poor to track are refused.

#include "platform/ar_tracking/target_dataset.h"

#include <opencv2/core.hpp>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace engine::tracking {

inline constexpr int kMinPrintSide = 120;       ///< px, the shorter side of a print picture
inline constexpr int kReferenceLongSide = 640;  ///< px, pictures are scaled down to this
inline constexpr int kTrackImageLongSide = 320; ///< px, the grey copy kept for re-alignment
inline constexpr int kMinPrintFeatures = 60;
/// Goes up whenever buildTarget makes other records from the same picture (other features, views,
/// scores or track images): a dataset made by an older builder is worth building again.
inline constexpr int kBuilderVersion = 1;

/// A picture refused as a target; the message names the picture and the reason.
struct PrintRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct RichnessRating {
    int rating = 0;     ///< 0 (untrackable) .. 5
    std::string reason; ///< the weakest aspect, set when the rating is 3 or less
};

/// Rates the features of a reference picture: how many, how evenly spread, how distinct from each other.
RichnessRating rateFeatures(const std::vector<cv::KeyPoint>& keypoints, const cv::Mat& descriptors,
                            cv::Size referenceSize);

/// Builds the record of one print. `label` names the picture in refusals. Throws PrintRefused.
TargetRecord buildTarget(const cv::Mat& picture, const std::string& name, double widthCm,
                         const std::string& label);

/// Reads the picture file and builds its record. Throws PrintRefused naming the file.
TargetRecord buildTargetFromFile(const std::filesystem::path& picture, const std::string& name,
                                 double widthCm);

} // namespace engine::tracking
