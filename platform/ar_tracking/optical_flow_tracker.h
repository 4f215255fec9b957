#pragma once
// Follows points from the previous frame to the current one with pyramidal Lucas-Kanade, keeping
// only points that come back to where they started when followed backwards.

#include <opencv2/core.hpp>

#include <vector>

namespace engine::tracking {

class OpticalFlowTracker {
  public:
    /// Makes `gray` the current frame; the one before becomes the previous frame.
    void nextFrame(const cv::Mat& gray);

    /// True when there is a previous frame of the same size to follow points from.
    bool canTrack() const { return !previous_.empty() && !current_.empty(); }

    /// Moves `points` (previous frame) into the current frame; returns per point whether it was kept.
    std::vector<uchar> track(const std::vector<cv::Point2f>& points, std::vector<cv::Point2f>& moved) const;

    /// Forgets the previous frame (e.g. after a change of frame size).
    void reset();

    float maxForwardBackwardError = 1.0f; ///< px
    cv::Size window{15, 15};
    int pyramidLevels = 3;

  private:
    std::vector<cv::Mat> previous_, current_;
};

} // namespace engine::tracking
