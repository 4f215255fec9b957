#pragma once
// Re-aligns a target against its reference picture: the frame is warped into the reference view with
// the current guess, and the remaining shift of each tracking point is measured there. Because every
// frame is compared with the reference, not with the frame before, errors do not add up over time.

#include "platform/ar_tracking/target_dataset.h"

#include <opencv2/core.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace engine::tracking {

struct Alignment {
    cv::Matx33d homography; ///< reference pixels -> frame pixels
    int inliers = 0;        ///< tracking points that agree with it
    /// How alike the frame, warped into the reference view by the guess, and the reference look over
    /// the part of the print inside the frame (correlation of their local contrast): about 0.3-0.95
    /// for the print itself, about 0 for one placed tens of pixels off.
    double agreement = 0;
};

class ReferenceRefiner {
  public:
    /// Prepares each target's reference at its first alignment (a large dataset starts at once);
    /// the targets must outlive the refiner.
    explicit ReferenceRefiner(const std::vector<TargetRecord>& targets);

    /// Aligns target `index` with `guess` as a start; nothing when too few tracking points can be followed.
    std::optional<Alignment> refine(const cv::Mat& gray, size_t index, const cv::Matx33d& guess) const;

    int minInliers = 10;

  private:
    struct Reference {
        cv::Mat contrast;             // the track image's local contrast
        std::vector<cv::Mat> pyramid; // of that, for the optical flow
    };
    const Reference& reference(size_t index) const;

    const std::vector<TargetRecord>& targets_;
    std::unique_ptr<std::once_flag[]> prepared_; // one per target
    mutable std::vector<Reference> references_;
};

} // namespace engine::tracking
