#pragma once
// Prints on fabric: a print on a shirt curves over the chest and wrinkles. The print's surface is
// bent over a cylinder and rippled by smooth wrinkles; it is drawn z-buffered and shaded by its
// slope, and its truth says exactly where each point of the print lands in the frame.

#include "platform/ar_tracking/camera_intrinsics.h"

#include <opencv2/core.hpp>

#include <vector>

namespace engine::tracking::synthetic {

/// A smooth fold: a ripple across `direction` that fades with the distance from `centre`.
struct Wrinkle {
    cv::Point2d direction{1, 0}; ///< unit, in the print's plane
    cv::Point2d centre{0, 0};    ///< metres from the print's centre (x right, y up)
    double wavelength = 0.05;    ///< metres
    double depth = 0;            ///< metres, out of the surface at a crest
    double reach = 0.05;         ///< metres: the fold fades as exp(-d^2 / (2 reach^2))
    double phase = 0;            ///< radians
};

/// The shape of the fabric under a print, in the print's axes (x right, y up, z out of the printed
/// side, metres from the print's centre). Flat when the radius is 0 and there are no wrinkles.
struct FabricShape {
    double radiusMetres = 0; ///< of the cylinder the print lies on, bulging towards the viewer; 0: none
    double axisDeg = 90;     ///< direction of the cylinder's axis in the print's plane (90: the print's up)
    std::vector<Wrinkle> wrinkles;

    bool flat() const { return radiusMetres <= 0 && wrinkles.empty(); }
    /// Where the print's point `flat` (metres, x right, y up from its centre) lies on the fabric. The
    /// bend keeps lengths across the axis; the wrinkles lift the surface along its normal.
    cv::Vec3d place(cv::Point2d flat) const;
    /// The unit normal of the fabric at the print's point `flat`.
    cv::Vec3d normal(cv::Point2d flat) const;
};

struct FabricSettings {
    double share = 0;             ///< of the prints drawn on fabric (0: every print flat)
    double minRadiusWidths = 1.5; ///< cylinder radius, in print widths
    double maxRadiusWidths = 6;
    double unbentShare = 0.15;      ///< of the fabric prints with no bend (wrinkles only)
    double wrinkledShare = 0.6;     ///< of the fabric prints with wrinkles
    double maxWrinkleDepth = 0.015; ///< of the print width
};

/// A shape drawn from the settings for a print `widthMetres` wide (never flat: wrinkles or a bend).
FabricShape drawFabricShape(double widthMetres, const FabricSettings& settings, cv::RNG& rng);

/// A print of `printSize` px and `widthMetres` wide lying on `shape`, seen by `camera` with the
/// print's centre at `translation` and its axes turned by `rotation` (as in ViewTruth).
struct SurfaceTruth {
    CameraIntrinsics camera;
    cv::Matx33d rotation = cv::Matx33d::eye();
    cv::Vec3d translation{0, 0, 1};
    cv::Size printSize;
    double widthMetres = 0.2;
    FabricShape shape;

    /// The print's point (print px) in camera space, metres.
    cv::Vec3d inCamera(cv::Point2f printPx) const;
    /// Where the print's point (print px) lands in the frame, px.
    cv::Point2f project(cv::Point2f printPx) const;
    /// The print's corners in the frame (TL, TR, BR, BL).
    std::vector<cv::Point2f> corners() const;
    /// `cols` x `rows` print points spread evenly from corner to corner (row by row), in print px.
    std::vector<cv::Point2f> gridPoints(int cols, int rows) const;
    /// Whether every point of the print lies in front of the camera.
    bool inFront() const;
};

/// A print 0.2 m wide on a shirt through a sequence (`phase` from 0 to 1): turning and tilting from
/// 10 to 35 degrees as it moves about, its bend tightening from 3 to 1.5 print widths and a wrinkle
/// deepening.
SurfaceTruth shirtInMotion(const CameraIntrinsics& camera, cv::Size printSize, double phase);

/// Draws the print lying on its surface into the frame: nearer parts hide farther ones, the side
/// facing away is not drawn, and the light falls off where the fabric turns from it.
void drawOnSurface(cv::Mat& frame, const cv::Mat& print, const SurfaceTruth& surface);

} // namespace engine::tracking::synthetic
