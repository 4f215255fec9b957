#pragma once
// Test material for the tracker: generated prints, and frames of prints warped into backgrounds
// under known poses with the ground-truth corners beside them.

#include <cstdint>
#include <filesystem>
#include <vector>

namespace vestro_dataset {

struct PrintOptions {
    uint64_t seed = 1;
    int width = 1200;
    int height = 900;
    std::filesystem::path output;
};

/// Writes one generated print picture.
int makePrintPicture(const PrintOptions& options);

struct TestSetOptions {
    std::vector<std::filesystem::path> prints;
    std::filesystem::path backgrounds; ///< folder of photographs; empty: generated clutter
    int frames = 100;
    uint64_t seed = 1;
    double maxTiltDeg = 70;
    double fovDeg = 60;
    bool calm = false; ///< no blur, noise, light change or occlusion
    bool hard = false; ///< frames like a phone's: uneven light, gamma, JPEG, two prints, distractors
    int distractors = 8; ///< generated prints that are not targets (hard frames)
    /// Hard frames: share of the prints laid on fabric (bent over a cylinder, wrinkled), the
    /// cylinder's radius range in print widths and the deepest wrinkle as a share of the width.
    double fabricShare = 0;
    double minRadiusWidths = 1.5, maxRadiusWidths = 6;
    double wrinkleDepth = 0.015;
    std::filesystem::path output;
};

/// Writes frame_NNNNN.png files and truth.csv (one line per print in a frame: which, how seen, corners);
/// hard frames also get surface.csv: where a 9 x 7 grid of each print's points lands in the frame.
int makeTestSet(const TestSetOptions& options);

} // namespace vestro_dataset
