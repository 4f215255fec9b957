#pragma once
// Where each point of a print that is not flat lies in the frame. A print on a shirt curves over the
// chest and wrinkles, so one homography puts its content off by several pixels away from the
// part it was fitted on. The warp is the homography plus a smooth field of offsets held on a mesh of
// vertices over the print, fitted to matched points with a term that keeps the sheet from bending
// more than the points ask for.

#include <opencv2/core.hpp>

#include <vector>

namespace engine::tracking {

struct SurfaceWarpSettings {
    int cols = 10; ///< vertices across the print
    int rows = 10; ///< vertices down the print
    /// Weight of the bending term against the matched points (per point per vertex): higher keeps
    /// the sheet stiffer where matches are few or noisy.
    double stiffness = 0.03;
    /// Weight that keeps each vertex's offset where it was (per point per vertex), so a vertex
    /// without matches nearby stays put from one frame to the next.
    double inertia = 0.02;
    double outlierPx = 2.5; ///< matches further than this from the first fit are left out of the second
    /// Once followed, a print's warp is measured every this many frames and carried by the print's
    /// rigid motion in between; a print that shows no bend (no offset of `flatPx`) only every
    /// `flatMeasureEvery` frames, so a flat print costs little while one that starts to bend is
    /// caught within a few frames.
    int measureEvery = 1;
    int flatMeasureEvery = 6;
    double flatPx = 0.75;
};

class SurfaceWarp {
  public:
    SurfaceWarp() = default;
    /// A flat warp over a print of `referenceSize` (reference px); it is invalid until reset().
    explicit SurfaceWarp(cv::Size referenceSize, const SurfaceWarpSettings& settings = {});

    /// Lays the mesh flat: every print point where `homography` (reference px -> frame px) puts it.
    void reset(const cv::Matx33d& homography);
    /// Moves the mesh with the print's rigid motion to `homography`, keeping its bend.
    void carry(const cv::Matx33d& homography);
    /// Fits the offsets to matched points (reference px -> frame px); returns how many matches the
    /// final fit kept. Fewer than 3 matches leave the warp as it was (and return 0). `stiffer`
    /// multiplies the bending term for this fit.
    int fit(const std::vector<cv::Point2f>& reference, const std::vector<cv::Point2f>& frame,
            double stiffer = 1);

    bool valid() const { return !offsets_.empty(); }
    /// Frames the warp was carried since it was laid flat or last fitted.
    int carriedFrames() const { return carried_; }
    /// The largest offset of a vertex from the homography, frame px: how bent the print looks.
    double largestOffset() const;
    /// Where the print's point (reference px) lies in the frame.
    cv::Point2f toFrame(cv::Point2f referencePx) const;
    /// How far the print's point lies from where the homography puts it, frame px.
    cv::Point2f offsetAt(cv::Point2f referencePx) const;
    std::vector<cv::Point2f> toFrame(const std::vector<cv::Point2f>& referencePx) const;
    /// For every pixel (x, y) of a picture of `size` that is the reference shrunk by `scale`, where
    /// its centre ((x + 0.5) * scale - 0.5 reference px, the same for y) lies in the frame.
    void frameMaps(cv::Size size, float scale, cv::Mat& mapX, cv::Mat& mapY) const;
    /// The mesh's vertices in the frame, row by row.
    std::vector<cv::Point2f> vertices() const;
    /// The rigid part: reference px -> frame px.
    const cv::Matx33d& homography() const { return homography_; }
    cv::Size referenceSize() const { return size_; }
    const SurfaceWarpSettings& settings() const { return settings_; }

  private:
    // The four vertices around a print point and their bilinear weights.
    struct Cell {
        int index[4];
        double weight[4];
    };
    Cell cellOf(cv::Point2f referencePx) const;
    cv::Point2f vertexAt(int index) const; // in reference px
    void solve(const std::vector<cv::Point2f>& reference, const std::vector<cv::Point2f>& frame,
               const std::vector<bool>& used, const std::vector<cv::Point2d>& before, double stiffer);

    cv::Size size_;
    SurfaceWarpSettings settings_;
    cv::Matx33d homography_ = cv::Matx33d::eye();
    std::vector<cv::Point2d> offsets_; // per vertex, frame px, on top of the homography
    int carried_ = 0;
};

} // namespace engine::tracking
