/*
 * Sharpens a rough homography from a target's reference picture to the frame. The frame is warped
 * back into the small track image with the guess, so only a small residual shift remains to be
 * measured by optical flow on contrast-normalised pictures. The surviving point pairs are carried
 * back to reference and frame pixels, where a new homography is fitted. Too few points at any
 * stage end the attempt with no result.
 */
#include "platform/ar_tracking/reference_refiner.h"

#include "platform/ar_tracking/local_contrast.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

namespace engine::tracking {
namespace {

const cv::Size kWindow(11, 11);
constexpr int kLevels = 1;

// Zero-mean normalised correlation of two pictures over the mask's pixels: 1 for the same picture,
// about 0 for unrelated ones.
double correlation(const cv::Mat& a, const cv::Mat& b, const cv::Mat& mask) {
    cv::Scalar meanA, spreadA, meanB, spreadB;
    cv::meanStdDev(a, meanA, spreadA, mask);
    cv::meanStdDev(b, meanB, spreadB, mask);
    // A flat picture, or an empty mask, has no spread to divide by, so it counts as unrelated.
    if (spreadA[0] < 1e-6 || spreadB[0] < 1e-6) return 0;
    cv::Mat fa, fb;
    a.convertTo(fa, CV_32F, 1, -meanA[0]);
    b.convertTo(fb, CV_32F, 1, -meanB[0]);
    return cv::mean(fa.mul(fb), mask)[0] / (spreadA[0] * spreadB[0]);
}

} // namespace

// A once_flag can be neither copied nor moved, hence a fixed array with one flag per target.
ReferenceRefiner::ReferenceRefiner(const std::vector<TargetRecord>& targets)
    : targets_(targets), prepared_(std::make_unique<std::once_flag[]>(targets.size())),
      references_(targets.size()) {}

const ReferenceRefiner::Reference& ReferenceRefiner::reference(size_t index) const {
    // Targets are aligned side by side: each prepares its own reference once.
    std::call_once(prepared_[index], [&] {
        // Writing here from several threads works because each target has its own element and
        // call_once makes the other callers wait for it.
        Reference& r = references_[index];
        r.contrast = localContrast(targets_[index].trackImage);
        cv::buildOpticalFlowPyramid(r.contrast, r.pyramid, kWindow, kLevels);
    });
    return references_[index];
}

std::optional<Alignment> ReferenceRefiner::refine(const cv::Mat& gray, size_t index,
                                                  const cv::Matx33d& guess) const {
    const TargetRecord& target = targets_[index];
    if (target.trackPoints.size() < size_t(minInliers) || target.trackImage.empty()) return std::nullopt;
    // The track image is an area-averaged shrink of the reference: track pixel p covers reference
    // pixels p*s .. p*s + s - 1, so its centre lies at p*s + (s - 1) / 2.
    const double s = target.trackScale, o = 0.5 * (s - 1);
    // With s = 4 the offset is 1.5: track pixel 2 covers reference pixels 8 to 11, whose centre is
    // 9.5.
    const cv::Matx33d trackToReference(s, 0, o, 0, s, o, 0, 0, 1);
    // The right-hand matrix applies first: track image to reference, then reference to frame.
    const cv::Matx33d trackToFrame = guess * trackToReference;

    // Only points that land inside the frame can be measured.
    std::vector<cv::Point2f> start, framePos;
    for (const auto& p : target.trackPoints)
        start.push_back(p * float(1 / s)); // picked in the track image, stored times s
    cv::perspectiveTransform(start, framePos, cv::Mat(trackToFrame));
    const float margin = 4;
    std::vector<cv::Point2f> from;
    for (size_t i = 0; i < start.size(); ++i) {
        const auto& f = framePos[i];
        if (f.x >= margin && f.y >= margin && f.x < gray.cols - margin && f.y < gray.rows - margin)
            from.push_back(start[i]);
    }
    // Stops before the costly warps when too little of the print is in view.
    if (from.size() < size_t(minInliers)) return std::nullopt;

    cv::Mat warped, inside;
    // The matrix already leads from output to input pixels, so the inverse-map flag keeps OpenCV
    // from inverting it.
    cv::warpPerspective(gray, warped, cv::Mat(trackToFrame), target.trackImage.size(),
                        cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    // Warping an all-white frame the same way marks the track pixels that really come from the
    // frame; the rest are only repeated border.
    cv::warpPerspective(cv::Mat(gray.size(), CV_8U, cv::Scalar(255)), inside, cv::Mat(trackToFrame),
                        target.trackImage.size(), cv::INTER_NEAREST | cv::WARP_INVERSE_MAP,
                        cv::BORDER_CONSTANT, cv::Scalar(0));
    const cv::Mat seenContrast = localContrast(warped);
    std::vector<cv::Mat> warpedPyramid;
    cv::buildOpticalFlowPyramid(seenContrast, warpedPyramid, kWindow, kLevels);
    const Reference& referenceView = reference(index);
    const auto& reference = referenceView.pyramid;
    // Both flows start at the original points, since a good guess leaves them nearly in place.
    std::vector<cv::Point2f> to = from, back = from;
    std::vector<uchar> okForward, okBackward;
    std::vector<float> err;
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 0.03);
    cv::calcOpticalFlowPyrLK(reference, warpedPyramid, from, to, okForward, err, kWindow, kLevels, stop,
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    cv::calcOpticalFlowPyrLK(warpedPyramid, reference, to, back, okBackward, err, kWindow, kLevels, stop,
                             cv::OPTFLOW_USE_INITIAL_FLOW);

    std::vector<cv::Point2f> ref, seen;
    for (size_t i = 0; i < from.size(); ++i) {
        // The round trip may miss by half a track image pixel, which is 2 reference pixels when s
        // = 4.
        if (!okForward[i] || !okBackward[i] || cv::norm(back[i] - from[i]) > 0.5) continue;
        ref.push_back(from[i]);
        seen.push_back(to[i]);
    }
    if (ref.size() < size_t(minInliers)) return std::nullopt;
    // Flow was measured in the track image. Both sets go back through the matrices used for the
    // warp, so the fit leads straight from reference to frame.
    cv::perspectiveTransform(ref, ref, cv::Mat(trackToReference));
    cv::perspectiveTransform(seen, seen, cv::Mat(trackToFrame));

    std::vector<uchar> mask;
    cv::Mat h = cv::findHomography(ref, seen, cv::USAC_MAGSAC, 2.0, mask, 500, 0.995);
    if (h.empty()) return std::nullopt;
    const int inliers = cv::countNonZero(mask);
    if (inliers < minInliers) return std::nullopt;
    // The correlation compares the picture warped with the guess, not with the new homography, and
    // only over pixels inside the frame.
    return Alignment{cv::Matx33d(h), inliers, correlation(seenContrast, referenceView.contrast, inside)};
}

} // namespace engine::tracking
