#pragma once
// The tests' views: the synthetic views of the tracking library over OpenCV's sample photographs
// (used as cluttered backgrounds and as real test pairs when the package is installed).

#include "platform/ar_tracking/synthetic_views.h"

#include <opencv2/core.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace engine::tracking::testing {

using synthetic::drawPrint;
using synthetic::makePrint;
using synthetic::maxCornerError;
using synthetic::medianCornerError;
using synthetic::PrintView;
using synthetic::viewOf;
using synthetic::ViewTruth;

/// Folder of OpenCV's sample pictures, or empty when the package is not installed.
std::filesystem::path sampleFolder();
/// A sample picture, read as BGR; empty if missing.
cv::Mat samplePicture(const std::string& name);

/// A cluttered 640x480-ish BGR background: one of four sample photographs, or generated clutter.
cv::Mat makeBackground(cv::Size size, int which = 0);

/// A dozen sample photographs of varied scenes (empty when the package is not installed).
const std::vector<cv::Mat>& photographs();

cv::Mat toGray(const cv::Mat& bgr);

} // namespace engine::tracking::testing
