#pragma once
// Refines a print's surface warp against the frame: the frame is pulled into the print's reference
// view through the warp, the remaining shift of many points of the print is measured there, and
// the warp is fitted to the points where they were found. Started from the homography the first
// time a print is seen, from the previous frame's warp (moved by the print's rigid motion) after.

#include "platform/ar_tracking/surface_warp.h"
#include "platform/ar_tracking/target_dataset.h"

#include <opencv2/core.hpp>

#include <memory>
#include <mutex>
#include <vector>

namespace engine::tracking {

class SurfaceFollower {
  public:
    /// Prepares a target's reference the first time it is followed (a dataset of many prints sets up
    /// at once); the targets must outlive the follower.
    explicit SurfaceFollower(const std::vector<TargetRecord>& targets,
                             const SurfaceWarpSettings& settings = {});

    /// Refines `warp` of target `index` in the 8-bit grey frame. `homography` is the target's rigid
    /// fit in this frame; `fresh` lays the warp flat on it first (the print was not seen just
    /// before), otherwise the warp is carried to it and measured on the schedule of the settings.
    /// Returns the points the warp was fitted to in this frame (0 when it was only carried: not due,
    /// or too few points could be measured).
    int follow(size_t index, const cv::Mat& gray, const cv::Matx33d& homography, bool fresh,
               SurfaceWarp& warp) const;

    /// A warp of target `index` lying flat on `homography`.
    SurfaceWarp flat(size_t index, const cv::Matx33d& homography) const;

  private:
    struct Reference {
        std::vector<cv::Mat> pyramid;    // of the track image, contrast normalised
        std::vector<cv::Point2f> points; // track px, spread over the print
        float scale = 1;                 // reference px per track px
        cv::Size size;                   // of the reference picture
    };
    int refineOnce(const Reference& reference, const cv::Mat& gray, int levels, SurfaceWarp& warp) const;
    const Reference& reference(size_t index) const;

    const std::vector<TargetRecord>& targets_;
    std::unique_ptr<std::once_flag[]> prepared_; // one per target: targets are followed side by side
    mutable std::vector<Reference> references_;
    SurfaceWarpSettings settings_;
};

} // namespace engine::tracking
