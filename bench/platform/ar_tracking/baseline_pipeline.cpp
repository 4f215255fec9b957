/*
 * Finds known flat pictures in a grey frame by their local features. The constructor describes
 * each print once; detect() matches a frame against those stored descriptors and keeps nothing
 * between calls.
 */
#include "baseline_pipeline.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

namespace bench_tracking {

// The matcher's norm has to suit the descriptors: L2 for SIFT's float vectors, Hamming for ORB's
// bit strings.
BaselinePipeline::BaselinePipeline(const std::vector<cv::Mat>& prints, bool sift)
    : features_(sift ? cv::Ptr<cv::Feature2D>(cv::SIFT::create())
                     : cv::Ptr<cv::Feature2D>(cv::ORB::create(1000))),
      matcher_(cv::BFMatcher::create(sift ? cv::NORM_L2 : cv::NORM_HAMMING)) {
    for (const auto& p : prints) {
        cv::Mat gray;
        cv::cvtColor(p, gray, cv::COLOR_BGR2GRAY);
        // Both lists grow together, so index t means the same print here and in detect()'s result.
        printKeypoints_.emplace_back();
        printDescriptors_.emplace_back();
        features_->detectAndCompute(gray, cv::noArray(), printKeypoints_.back(), printDescriptors_.back());
    }
}

std::vector<std::optional<cv::Matx33d>> BaselinePipeline::detect(const cv::Mat& gray) const {
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
    features_->detectAndCompute(gray, cv::noArray(), keypoints, descriptors);
    std::vector<std::optional<cv::Matx33d>> out(printKeypoints_.size());
    if (descriptors.empty()) return out;
    for (size_t t = 0; t < printKeypoints_.size(); ++t) {
        std::vector<std::vector<cv::DMatch>> knn;
        matcher_->knnMatch(descriptors, printDescriptors_[t], knn, 2);
        std::vector<cv::Point2f> a, b;
        // A best distance of 30 against a second of 40 passes (30 < 32); 35 fails as ambiguous.
        for (const auto& k : knn)
            if (k.size() == 2 && k[0].distance < 0.8f * k[1].distance) {
                a.push_back(printKeypoints_[t][size_t(k[0].trainIdx)].pt);
                b.push_back(keypoints[size_t(k[0].queryIdx)].pt);
            }
        if (a.size() < 12) continue;
        std::vector<uchar> mask;
        cv::Mat h = cv::findHomography(a, b, cv::RANSAC, 2.5, mask);
        // Twelve pairs must also survive as RANSAC inliers, within 2.5 px; otherwise the entry
        // stays empty.
        if (!h.empty() && cv::countNonZero(mask) >= 12) out[t] = cv::Matx33d(h);
    }
    return out;
}

} // namespace bench_tracking
