// Prints on fabric: the truth of a bent or wrinkled print must say where each of its points was
// drawn, or the anchor errors measured on such frames mean nothing.

#include "platform/ar_tracking/fabric_views.h"
#include "platform/ar_tracking/hard_views.h"
#include "synthetic_scene.h"

#include <gtest/gtest.h>

namespace engine::tracking {
namespace {

namespace synth = synthetic;

const CameraIntrinsics kCamera = CameraIntrinsics::fromFieldOfView(640, 480, 60);

synth::SurfaceTruth surfaceAt(const synth::PrintView& view, cv::Size printSize, synth::FabricShape shape) {
    const auto truth = synth::viewOf(kCamera, printSize, 0.2, view);
    return {kCamera, truth.rotation, truth.translation, printSize, 0.2, std::move(shape)};
}

synth::FabricShape chest(double radiusWidths, bool wrinkled) {
    synth::FabricShape shape;
    shape.radiusMetres = 0.2 * radiusWidths;
    shape.axisDeg = 80;
    if (wrinkled) {
        shape.wrinkles.push_back({{0.6, 0.8}, {0.02, -0.01}, 0.06, 0.004, 0.05, 1.0});
        shape.wrinkles.push_back({{1, 0}, {-0.04, 0.03}, 0.05, 0.003, 0.04, 0.3});
    }
    return shape;
}

TEST(FabricViews, FlatFabricIsThePlanarViewAndBendingKeepsLengths) {
    const synth::PrintView view{30, 20, 10, 0.5, {0.05, -0.02}};
    const cv::Size printSize(640, 480);
    const auto flat = surfaceAt(view, printSize, {});
    const auto planar = synth::viewOf(kCamera, printSize, 0.2, view);
    EXPECT_LT(synth::maxCornerError(flat.corners(), planar.corners), 1e-3);

    const auto smooth = surfaceAt(view, printSize, chest(1.5, false));
    EXPECT_GT(synth::maxCornerError(smooth.corners(), planar.corners), 3.0) << "the bend shows";
    EXPECT_LT(cv::norm(smooth.project({320, 240}) - flat.project({320, 240})), 1e-3) << "the centre stays";
    const auto wrinkled = surfaceAt(view, printSize, chest(1.5, true));
    EXPECT_GT(cv::norm(wrinkled.project({320, 240}) - smooth.project({320, 240})), 1.0)
        << "the wrinkles show";
    // The top edge, walked on the fabric, is still the print's width (wrinkles aside).
    double length = 0;
    for (int i = 0; i < 640; ++i)
        length += cv::norm(smooth.inCamera({float(i + 1), 0}) - smooth.inCamera({float(i), 0}));
    EXPECT_NEAR(length, 0.2, 1e-4);
}

// A print whose colour spells out where in the print each pixel comes from: blue the column, green
// the row, red fixed (so the shading, which scales all three alike, can be divided out); all kept
// low enough that the brightest shading does not clip them.
TEST(FabricViews, EachPointIsDrawnWhereTheTruthSaysItLands) {
    const cv::Size printSize(256, 192);
    cv::Mat print(printSize, CV_8UC3);
    for (int y = 0; y < printSize.height; ++y)
        for (int x = 0; x < printSize.width; ++x)
            print.at<cv::Vec3b>(y, x) =
                cv::Vec3b(uchar(x * 0.7), uchar(y * 0.7 * 255 / (printSize.height - 1)), 150);
    struct Case {
        synth::PrintView view;
        double radiusWidths;
        bool wrinkled;
    };
    for (const Case c :
         {Case{{0, 0, 0, 0.6, {0, 0}}, 1.5, false}, Case{{35, 60, 10, 0.5, {0.05, 0}}, 1.5, true},
          Case{{50, -120, -10, 0.45, {0, 0.05}}, 3, true}}) {
        const auto surface = surfaceAt(c.view, printSize, chest(c.radiusWidths, c.wrinkled));
        cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(0, 0, 0));
        synth::drawOnSurface(frame, print, surface);
        int checked = 0;
        for (const cv::Point2f at : surface.gridPoints(11, 9)) {
            if (at.x < 4 || at.y < 4 || at.x > printSize.width - 5 || at.y > printSize.height - 5) continue;
            const cv::Point2f seen = surface.project(at);
            const cv::Vec3b px = frame.at<cv::Vec3b>(int(std::lround(seen.y)), int(std::lround(seen.x)));
            ASSERT_GT(px[2], 40) << "nothing drawn at " << seen;
            const double shade = px[2] / 150.0;
            const cv::Point2d decoded(px[0] / shade / 0.7,
                                      px[1] / shade / 0.7 * (printSize.height - 1) / 255);
            // A frame pixel spans up to ~2 print px here, and rounding to it moves by half of that.
            EXPECT_LT(cv::norm(decoded - cv::Point2d(at)), 4.0) << "tilt " << c.view.tiltDeg << " at " << at;
            ++checked;
        }
        EXPECT_GE(checked, 50);
    }
}

TEST(FabricViews, HardFramesOnFabricKeepTheirPosesAndDescribeTheirShapes) {
    std::vector<cv::Mat> prints = {testing::makePrint(500), testing::makePrint(501)};
    const std::vector<cv::Mat> distractors = {testing::makePrint(3000)};
    synth::HardViewSettings flat, bent;
    bent.fabric.share = 1;
    int shaped = 0, placed = 0;
    for (uint64_t seed = 0; seed < 30; ++seed) {
        const auto a = synth::makeHardFrame(prints, distractors, testing::photographs(), flat, seed);
        const auto b = synth::makeHardFrame(prints, distractors, testing::photographs(), bent, seed);
        ASSERT_EQ(a.kind, b.kind);
        ASSERT_EQ(a.prints.size(), b.prints.size());
        for (size_t i = 0; i < a.prints.size(); ++i) {
            const auto& p = b.prints[i];
            EXPECT_EQ(p.tiltDeg, a.prints[i].tiltDeg) << "seed " << seed;
            EXPECT_TRUE(a.prints[i].surface.shape.flat());
            EXPECT_LT(synth::maxCornerError(p.corners, p.surface.corners()), 1e-3);
            ++placed;
            if (p.surface.shape.flat()) continue;
            ++shaped;
            const double widths = p.surface.shape.radiusMetres / p.surface.widthMetres;
            if (p.surface.shape.radiusMetres > 0) {
                EXPECT_GE(widths, bent.fabric.minRadiusWidths - 1e-9);
                EXPECT_LE(widths, bent.fabric.maxRadiusWidths + 1e-9);
            } else {
                EXPECT_FALSE(p.surface.shape.wrinkles.empty());
            }
        }
    }
    EXPECT_GE(shaped, placed * 9 / 10) << "only a shape behind the camera leaves a print flat";
}

} // namespace
} // namespace engine::tracking
