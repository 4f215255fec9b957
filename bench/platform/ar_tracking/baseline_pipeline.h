#pragma once
// The plain pipeline the tracker is measured against: detect and describe every frame, brute-force
// k-NN with a ratio test per target, RANSAC homography per target.

#include "platform/ar_tracking/target_dataset.h"

#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>

#include <optional>
#include <vector>

namespace bench_tracking {

class BaselinePipeline {
  public:
    /// `sift` uses SIFT features instead of ORB (the accuracy reference).
    BaselinePipeline(const std::vector<cv::Mat>& prints, bool sift);

    /// Homography (print px -> frame px) of each print found in the frame.
    std::vector<std::optional<cv::Matx33d>> detect(const cv::Mat& gray) const;

  private:
    cv::Ptr<cv::Feature2D> features_;
    cv::Ptr<cv::DescriptorMatcher> matcher_;
    std::vector<std::vector<cv::KeyPoint>> printKeypoints_;
    std::vector<cv::Mat> printDescriptors_;
};

} // namespace bench_tracking
