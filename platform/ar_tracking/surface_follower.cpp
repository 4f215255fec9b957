#include "platform/ar_tracking/surface_follower.h"

#include "platform/ar_tracking/local_contrast.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <algorithm>

namespace engine::tracking {

namespace {

const cv::Size kWindow(11, 11);
// Pyramid levels above the picture: 4 takes shifts of up to ~80 px, the far side of a print bent
// over 1.5 widths and tilted seen through the rigid fit; 1 is enough once the warp is close (the
// previous frame's, or a coarser look).
constexpr int kLevels = 4;
constexpr int kPoints = 200;   // measured per refinement, over the whole print
constexpr int kPointCells = 8; // the points are spread over kPointCells x kPointCells cells
// A fresh warp looks at most this often, until a look moves no vertex by kSettledPx: each look
// brings more of the print within reach of the next, the sides last.
constexpr int kFreshLooks = kLevels + 5;
constexpr double kSettledPx = 0.2;
// A look through coarse levels fits a stiffer sheet: its points, measured on blurred pictures, are
// to carry the bend as a whole out to the print's sides, which a sheet fitted closely to each
// point continues less far (the tightest bends tilted 35-45 degrees: anchor p95 12 -> 9.5 px).
constexpr double kCoarseStiffer = 3;

// A track-image pixel's centre in reference px (the track image is the reference shrunk by `scale`).
cv::Point2f toReference(cv::Point2f track, float scale) {
    return (track + cv::Point2f(0.5f, 0.5f)) * scale - cv::Point2f(0.5f, 0.5f);
}

// Corners spread over the whole picture: the strongest of each cell of a grid, so the warp is
// measured near every part of the print, its edges too (where a bend carries the print furthest
// from the rigid fit), not only where the picture is busiest. Corners much weaker than the
// picture's strongest (a plain patch) are not taken.
std::vector<cv::Point2f> spreadCorners(const cv::Mat& image) {
    constexpr int border = 3, perCell = kPoints / (kPointCells * kPointCells);
    std::vector<cv::Point2f> points;
    if (image.cols <= 2 * border + kPointCells || image.rows <= 2 * border + kPointCells) return points;
    cv::Mat strength;
    cv::cornerMinEigenVal(image, strength, 3);
    double strongest = 0;
    cv::minMaxLoc(strength, nullptr, &strongest);
    const cv::Rect inside(border, border, image.cols - 2 * border, image.rows - 2 * border);
    for (int gy = 0; gy < kPointCells; ++gy)
        for (int gx = 0; gx < kPointCells; ++gx) {
            const cv::Point from(inside.x + inside.width * gx / kPointCells, inside.y + inside.height * gy / kPointCells);
            const cv::Point to(inside.x + inside.width * (gx + 1) / kPointCells,
                               inside.y + inside.height * (gy + 1) / kPointCells);
            std::vector<cv::Point2f> found;
            cv::goodFeaturesToTrack(image(cv::Rect(from, to)), found, perCell, 0.01, 5);
            for (const cv::Point2f p : found)
                if (strength.at<float>(cv::Point(p) + from) >= 0.002 * strongest) points.push_back(p + cv::Point2f(from));
        }
    return points;
}

} // namespace

SurfaceFollower::SurfaceFollower(const std::vector<TargetRecord>& targets,
                                 const SurfaceWarpSettings& settings)
    : targets_(targets), prepared_(std::make_unique<std::once_flag[]>(targets.size())),
      references_(targets.size()), settings_(settings) {}

const SurfaceFollower::Reference& SurfaceFollower::reference(size_t index) const {
    std::call_once(prepared_[index], [&] {
        const TargetRecord& t = targets_[index];
        Reference& r = references_[index];
        r.size = t.referenceSize;
        if (t.trackImage.empty()) return;
        cv::buildOpticalFlowPyramid(localContrast(t.trackImage), r.pyramid, kWindow, kLevels);
        r.points = spreadCorners(t.trackImage);
        r.scale = t.trackScale;
    });
    return references_[index];
}

int SurfaceFollower::refineOnce(const Reference& reference, const cv::Mat& gray, int levels,
                                SurfaceWarp& warp) const {
    const cv::Size trackSize = reference.pyramid.front().size();
    cv::Mat mapX, mapY, warped;
    warp.frameMaps(trackSize, reference.scale, mapX, mapY);
    cv::remap(gray, warped, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    std::vector<cv::Mat> pyramid;
    cv::buildOpticalFlowPyramid(localContrast(warped), pyramid, kWindow, levels);

    // Only points that land inside the frame can be measured.
    std::vector<cv::Point2f> from;
    const float margin = 4;
    for (const auto& p : reference.points) {
        const cv::Point2f at(mapX.at<float>(cv::Point(p)), mapY.at<float>(cv::Point(p)));
        if (at.x >= margin && at.y >= margin && at.x < gray.cols - margin && at.y < gray.rows - margin)
            from.push_back(p);
    }
    if (from.size() < 12) return 0;
    std::vector<cv::Point2f> to = from, back = from;
    std::vector<uchar> forward, backward;
    std::vector<float> error;
    const cv::TermCriteria stop(cv::TermCriteria::COUNT | cv::TermCriteria::EPS, 10, 0.03);
    cv::calcOpticalFlowPyrLK(reference.pyramid, pyramid, from, to, forward, error, kWindow, levels, stop,
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    cv::calcOpticalFlowPyrLK(pyramid, reference.pyramid, to, back, backward, error, kWindow, levels, stop,
                             cv::OPTFLOW_USE_INITIAL_FLOW);
    std::vector<cv::Point2f> printPoints, framePoints;
    for (size_t i = 0; i < from.size(); ++i) {
        if (!forward[i] || !backward[i] || cv::norm(back[i] - from[i]) > 0.5) continue;
        printPoints.push_back(toReference(from[i], reference.scale));
        framePoints.push_back(warp.toFrame(toReference(to[i], reference.scale)));
    }
    if (printPoints.size() < 12) return 0;
    return warp.fit(printPoints, framePoints, levels > 1 ? kCoarseStiffer : 1);
}

SurfaceWarp SurfaceFollower::flat(size_t index, const cv::Matx33d& homography) const {
    SurfaceWarp warp(reference(index).size, settings_);
    warp.reset(homography);
    return warp;
}

int SurfaceFollower::follow(size_t index, const cv::Mat& gray, const cv::Matx33d& homography, bool fresh,
                            SurfaceWarp& warp) const {
    const Reference& prepared = reference(index);
    const cv::Size& size = prepared.size;
    if (fresh || !warp.valid() || warp.referenceSize() != size) {
        warp = flat(index, homography);
    } else {
        warp.carry(homography);
    }
    if (prepared.pyramid.empty()) return 0;
    if (!fresh) {
        const int every =
            warp.largestOffset() < settings_.flatPx ? settings_.flatMeasureEvery : settings_.measureEvery;
        return warp.carriedFrames() < every ? 0 : refineOnce(prepared, gray, 1, warp);
    }
    // A fresh warp starts from the rigid fit, which can be tens of px off where the print bends
    // away from it: looks from coarse to fine, then fine ones, while they still move the mesh.
    int fitted = 0;
    for (int pass = 0; pass < kFreshLooks; ++pass) {
        const auto before = warp.vertices();
        const int now = refineOnce(prepared, gray, std::max(1, kLevels - pass), warp);
        if (now == 0) break;
        fitted = now;
        double moved = 0;
        const auto after = warp.vertices();
        for (size_t i = 0; i < after.size(); ++i)
            moved = std::max(moved, double(cv::norm(after[i] - before[i])));
        if (moved < kSettledPx) break;
    }
    return fitted;
}

} // namespace engine::tracking
