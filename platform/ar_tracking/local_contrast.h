#pragma once
// Local contrast normalisation for aligning a print in a frame with its reference picture.

#include <opencv2/core.hpp>

namespace engine::tracking {

/// Each pixel relative to the mean and spread of its 9 x 9 neighbourhood, as 8-bit grey (128 = the
/// mean). A print under other light differs by a gain and an offset that vary slowly over it; after
/// this both pictures look alike, and a covered part only disturbs its own neighbourhood.
cv::Mat localContrast(const cv::Mat& gray);

} // namespace engine::tracking
