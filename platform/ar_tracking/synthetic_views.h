#pragma once
// Synthetic views for testing and measuring the tracker: textured prints drawn from a seed (the demo's
// prints are made the same way), cluttered backgrounds, a print seen under a known pose, and the
// troubles of a real camera (motion blur, noise, other light, a hand over the print).

#include "platform/ar_tracking/camera_intrinsics.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace engine::tracking::synthetic {

/// A colourful print rich in texture: shapes, lines and text placed from the seed.
cv::Mat makePrint(uint64_t seed, cv::Size size = {640, 480});

/// A cluttered 8-bit BGR background: one of the photographs (picked by `which`, scaled and cropped
/// to fill the size), or a blurred generated print when there are none.
cv::Mat makeBackground(cv::Size size, int which, const std::vector<cv::Mat>& photographs);

/// The pictures (JPEG, PNG) of a folder in name order; unreadable files are skipped.
std::vector<cv::Mat> readPictures(const std::filesystem::path& folder);

/// How a print of known physical width is seen by the camera.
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

/// The exact geometry of a print of `printSize` px and `widthMetres` wide seen by `camera`.
ViewTruth viewOf(const CameraIntrinsics& camera, cv::Size printSize, double widthMetres,
                 const PrintView& view);

/// Draws the print into the frame through the homography (print px -> frame px).
void drawPrint(cv::Mat& frame, const cv::Mat& print, const cv::Matx33d& homography);

struct CameraTroubles {
    double motionBlurPx = 0; ///< length of a straight motion blur
    double motionAngleDeg = 0;
    double noiseSigma = 0; ///< grey levels of Gaussian sensor noise
    double gain = 1;       ///< light: pixel * gain + offset
    double offset = 0;
    double occludedShare = 0; ///< share of the print's width covered by a flat block from its left edge
    uint64_t seed = 0;        ///< of the noise
};

/// Applies the troubles to a frame showing a print with the given corners.
void applyTroubles(cv::Mat& frame, const std::vector<cv::Point2f>& corners, const CameraTroubles& troubles);

/// Largest and median distance between matching corners (1e9 when the counts differ).
double maxCornerError(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b);
double medianCornerError(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b);

} // namespace engine::tracking::synthetic
