#pragma once
// Geometry shared by detection and tracking: projecting a target's corners and rejecting
// homographies that no view of a flat print can produce.

#include <opencv2/core.hpp>

#include <vector>

namespace engine::tracking {

/// Maps points through a homography.
std::vector<cv::Point2f> projectPoints(const cv::Matx33d& h, const std::vector<cv::Point2f>& points);

/// True when the quad (corners in order) is convex, keeps the print's orientation (not mirrored),
/// covers at least `minArea` px² and does not lie absurdly far outside a frame of `frameSize`.
bool plausibleQuad(const std::vector<cv::Point2f>& quad, cv::Size frameSize, double minArea);

/// Area of the part of the quad inside the frame, as a share of the quad's area (0..1).
double shareInsideFrame(const std::vector<cv::Point2f>& quad, cv::Size frameSize);

} // namespace engine::tracking
