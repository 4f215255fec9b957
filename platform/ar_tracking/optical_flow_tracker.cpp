/*
 * Keeps the image pyramids of two successive frames and follows points between them. Each new
 * frame turns the current pyramid into the previous one, so only one pyramid is built per frame,
 * and tracking needs two frames of equal size.
 */
#include "platform/ar_tracking/optical_flow_tracker.h"

#include <opencv2/video/tracking.hpp>

namespace engine::tracking {

void OpticalFlowTracker::nextFrame(const cv::Mat& gray) {
    // Dropping the old pyramid before the swap leaves previous_ empty, so canTrack() is false
    // until another frame of the new size arrives.
    if (!current_.empty() && current_[0].size() != gray.size()) current_.clear();
    previous_.swap(current_);
    current_.clear();
    cv::buildOpticalFlowPyramid(gray, current_, window, pyramidLevels, true);
}

void OpticalFlowTracker::reset() {
    previous_.clear();
    current_.clear();
}

std::vector<uchar> OpticalFlowTracker::track(const std::vector<cv::Point2f>& points,
                                             std::vector<cv::Point2f>& moved) const {
    std::vector<uchar> kept(points.size(), 0);
    moved = points;
    if (!canTrack() || points.empty()) return kept;
    std::vector<cv::Point2f> back;
    std::vector<uchar> forward, backward;
    std::vector<float> err;
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 0.03);
    cv::calcOpticalFlowPyrLK(previous_, current_, points, moved, forward, err, window, pyramidLevels, stop);
    // The backward search starts from the moved points, not from the known answer, so returning to
    // the start is real evidence.
    back = moved;
    cv::calcOpticalFlowPyrLK(current_, previous_, moved, back, backward, err, window, pyramidLevels, stop,
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    for (size_t i = 0; i < points.size(); ++i)
        kept[i] = forward[i] && backward[i] && cv::norm(back[i] - points[i]) <= maxForwardBackwardError;
    return kept;
}

} // namespace engine::tracking
