#pragma once
// Frames made the way real phone frames of a shirt look: prints composited into photographs, each
// print lit unevenly and tinted, then per frame exposure and gamma, Gaussian or motion blur,
// signal-dependent noise and JPEG compression; in-plane rotation over the full circle, prints from
// small to large, some partly outside the frame, two prints in one frame, and prints that are not
// targets as distractors. Every placed print comes with its truth, so recognition can be reported by
// tilt, size, visibility and kind of frame.

#include "platform/ar_tracking/fabric_views.h"
#include "platform/ar_tracking/synthetic_views.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace engine::tracking::synthetic {

enum class FrameKind {
    Single,     ///< one target print, wholly in the frame
    Partial,    ///< one target print partly outside the frame
    Two,        ///< two target prints side by side
    Distracted, ///< one target print beside a print that is not a target
    NoTarget,   ///< only prints that are not targets: anything found is a false positive
};

const char* frameKindName(FrameKind kind);

struct HardViewSettings {
    cv::Size frameSize{640, 480};
    double fovDeg = 60;
    double maxTiltDeg = 70;
    double minAreaShare = 0.12; ///< of the frame covered by a print seen whole
    double maxAreaShare = 0.70;
    /// Shares of the frame kinds, in the order of FrameKind (the rest is Single).
    double partialShare = 0.15, twoShare = 0.15, distractedShare = 0.1, noTargetShare = 0.1;
    int jpegQualityMin = 70, jpegQualityMax = 90;
    /// Prints on fabric: bent over a cylinder, wrinkled. Drawn from their own random sequence, so a
    /// seed places its prints the same way whether they are drawn flat or on fabric.
    FabricSettings fabric;
};

struct PlacedPrint {
    int target = -1; ///< index into the target prints; -1 for a distractor
    std::vector<cv::Point2f> corners; ///< TL, TR, BR, BL in the frame (may lie outside it)
    double tiltDeg = 0;
    double rollDeg = 0;
    double areaShare = 0;    ///< of the frame the whole print would cover
    double visibleShare = 1; ///< of the print that lies inside the frame
    SurfaceTruth surface;    ///< where each point of the print lands in the frame (flat shape: flat print)
};

struct HardFrame {
    cv::Mat bgr;
    FrameKind kind = FrameKind::Single;
    std::vector<PlacedPrint> prints;
    // What the camera did to the frame, for the record.
    double blurPx = 0;
    bool motionBlur = false;
    double gamma = 1, exposure = 1;
    int jpegQuality = 100;
};

/// One frame from the seed. `targets` and `distractors` are BGR prints (distractors may be empty:
/// the kinds that need them are then not drawn); `photographs` are backgrounds (empty: generated).
HardFrame makeHardFrame(const std::vector<cv::Mat>& targets, const std::vector<cv::Mat>& distractors,
                        const std::vector<cv::Mat>& photographs, const HardViewSettings& settings,
                        uint64_t seed);

/// The print under uneven light: a gradient across it, a darker corner, and a colour tint.
cv::Mat lightUnevenly(const cv::Mat& print, cv::RNG& rng);

/// Exposure (a gain) and gamma applied to the whole frame.
void exposeFrame(cv::Mat& frame, double exposure, double gamma);

/// Sensor noise whose variance grows with the signal: sigma^2 = readVariance + shotGain * level.
void addSignalNoise(cv::Mat& frame, double readVariance, double shotGain, uint64_t seed);

/// The frame through JPEG at the given quality and back.
void jpegRoundTrip(cv::Mat& frame, int quality);

} // namespace engine::tracking::synthetic
