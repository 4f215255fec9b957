/*
 * Maps points through a homography and judges the resulting quad by its reach, turning direction,
 * area and overlap with the frame. The overlap share assumes a convex quad, which the plausibility
 * test establishes.
 */
#include "platform/ar_tracking/quad_check.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace engine::tracking {

std::vector<cv::Point2f> projectPoints(const cv::Matx33d& h, const std::vector<cv::Point2f>& points) {
    std::vector<cv::Point2f> out;
    if (points.empty()) return out;
    cv::perspectiveTransform(points, out, cv::Mat(h));
    return out;
}

bool plausibleQuad(const std::vector<cv::Point2f>& quad, cv::Size frameSize, double minArea) {
    if (quad.size() != 4) return false;
    // For a 640 x 480 frame, coordinates may reach 2560 px either way.
    const double limit = 4.0 * std::max(frameSize.width, frameSize.height);
    for (const auto& p : quad)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || std::abs(p.x) > limit || std::abs(p.y) > limit)
            return false;
    // Image y grows downwards: corners in reading order turn clockwise on screen, a positive cross product.
    for (int i = 0; i < 4; ++i) {
        const cv::Point2f a = quad[size_t(i)], b = quad[size_t((i + 1) % 4)], c = quad[size_t((i + 2) % 4)];
        // Corners (0,0), (10,0), (10,10) give +100. A mirrored quad gives negative values, a
        // crossed one mixed signs, and three corners in line give 0; all are rejected.
        const double cross = double(b.x - a.x) * (c.y - b.y) - double(b.y - a.y) * (c.x - b.x);
        if (cross <= 0) return false;
    }
    return cv::contourArea(quad) >= minArea;
}

double shareInsideFrame(const std::vector<cv::Point2f>& quad, cv::Size frameSize) {
    const double area = cv::contourArea(quad);
    // Avoids dividing by zero for a collapsed quad.
    if (area <= 0) return 0;
    const std::vector<cv::Point2f> frame = {{0, 0},
                                            {float(frameSize.width), 0},
                                            {float(frameSize.width), float(frameSize.height)},
                                            {0, float(frameSize.height)}};
    std::vector<cv::Point2f> overlap;
    // The last argument makes a quad wholly inside the frame count as overlap.
    const float inside = cv::intersectConvexConvex(quad, frame, overlap, true);
    // Rounding can push the ratio slightly past 1.
    return std::clamp(double(inside) / area, 0.0, 1.0);
}

} // namespace engine::tracking
