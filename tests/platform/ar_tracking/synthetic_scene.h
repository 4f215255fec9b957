#pragma once
// Test pictures for the tracker: textured prints drawn from a seed, cluttered backgrounds (real
// photographs when the OpenCV sample pictures are installed) and views of a print under a known pose.

#include "platform/ar_tracking/camera_intrinsics.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine::tracking::testing {

/// Folder of OpenCV's sample pictures, or empty when the package is not installed.
std::filesystem::path sampleFolder();
/// A sample picture, read as BGR; empty if missing.
cv::Mat samplePicture(const std::string& name);

/// A colourful print rich in texture: shapes, lines and text placed from the seed.
cv::Mat makePrint(uint64_t seed, cv::Size size = {640, 480});

/// A cluttered 8-bit BGR background of the given size; `which` picks one of several.
cv::Mat makeBackground(cv::Size size, int which = 0);

/// A view of a print of `printSize` px and `widthMetres` wide, seen by `camera`.
struct PrintView {
    double tiltDeg = 0;      ///< rotation about the print's horizontal axis (0 = facing the camera)
    double rollDeg = 0;      ///< rotation in the print's plane
    double panDeg = 0;       ///< rotation about the print's vertical axis
    double fill = 0.5;       ///< print width as a share of the frame width, when facing the camera
    cv::Point2d shift{0, 0}; ///< offset of the print's centre from the optical axis, share of the frame
};

struct ViewTruth {
    cv::Matx33d homography;           ///< print px -> frame px
    cv::Matx33d rotation;             ///< target axes (x right, y up, z out of the print) in camera axes
    cv::Vec3d translation;            ///< print centre in camera space, metres
    std::vector<cv::Point2f> corners; ///< TL, TR, BR, BL in the frame
};

ViewTruth viewOf(const CameraIntrinsics& camera, cv::Size printSize, double widthMetres,
                 const PrintView& view);

/// Draws the print into the frame through the homography (print px -> frame px).
void drawPrint(cv::Mat& frame, const cv::Mat& print, const cv::Matx33d& homography);

/// Largest distance between matching corners, and the median.
double maxCornerError(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b);
double medianCornerError(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b);

cv::Mat toGray(const cv::Mat& bgr);

} // namespace engine::tracking::testing
