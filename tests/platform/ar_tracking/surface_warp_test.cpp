// The surface warp: a print that is not flat keeps its content on it — each point of the print is
// put where it is in the frame, not where one homography would put it.

#include "platform/ar_tracking/dataset_builder.h"
#include "platform/ar_tracking/fabric_views.h"
#include "platform/ar_tracking/quad_check.h"
#include "platform/ar_tracking/surface_warp.h"
#include "platform/ar_tracking/tracker.h"
#include "platform/ar_tracking/tracking_core.h"
#include "synthetic_scene.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace engine::tracking {
namespace {

double percentile(std::vector<double> v, double share) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 1e9 : v[std::min(v.size() - 1, size_t(share * double(v.size())))];
}

// A bend the homography cannot follow: the middle pushed down by up to 12 px, a bump at one side.
cv::Point2f bent(const cv::Matx33d& h, cv::Point2f p, cv::Size size) {
    const cv::Point2f rigid = projectPoints(h, {p}).front();
    const double u = p.x / size.width, v = p.y / size.height;
    return rigid + cv::Point2f(float(4 * std::exp(-((u - 0.7) * (u - 0.7) + (v - 0.4) * (v - 0.4)) / 0.05)),
                               float(12 * std::sin(3.14159 * u)));
}

TEST(SurfaceWarp, FitsASmoothBendIgnoringStrayMatchesAndCarriesIt) {
    const cv::Size size(640, 480);
    const cv::Matx33d h(0.5, 0.1, 100, -0.05, 0.45, 80, 0.0001, 0.0002, 1);
    SurfaceWarp warp(size);
    warp.reset(h);
    cv::RNG rng(3);
    std::vector<cv::Point2f> from, to;
    for (int i = 0; i < 300; ++i) {
        const cv::Point2f p(rng.uniform(0.f, 640.f), rng.uniform(0.f, 480.f));
        from.push_back(p);
        // One match in ten is wrong by 20-40 px.
        const cv::Point2f stray =
            i % 10 == 0 ? cv::Point2f(rng.uniform(20.f, 40.f), rng.uniform(-40.f, -20.f)) : cv::Point2f();
        to.push_back(bent(h, p, size) + stray);
    }
    EXPECT_GE(warp.fit(from, to), 265);
    EXPECT_LE(warp.fit(from, to), 272) << "the stray matches are left out";
    std::vector<double> rigid, warped;
    for (int y = 0; y <= 480; y += 40)
        for (int x = 0; x <= 640; x += 40) {
            const cv::Point2f p{float(x), float(y)}, truth = bent(h, p, size);
            rigid.push_back(cv::norm(projectPoints(h, {p}).front() - truth));
            warped.push_back(cv::norm(warp.toFrame(p) - truth));
        }
    EXPECT_GT(percentile(rigid, 0.5), 5);
    EXPECT_LT(percentile(warped, 0.95), 1.0);

    // Carried to another rigid placement, the bend moves with the print.
    const cv::Matx33d shift(1, 0, 30, 0, 1, -20, 0, 0, 1);
    const auto before = warp.vertices();
    warp.carry(shift * h);
    const auto after = warp.vertices();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_LT(cv::norm(after[i] - (before[i] + cv::Point2f(30, -20))), 1e-3) << i;

    // The dense maps (a picture half the reference's size) agree with the warp point by point.
    cv::Mat mapX, mapY;
    warp.frameMaps({320, 240}, 2, mapX, mapY);
    for (const cv::Point p : {cv::Point(0, 0), cv::Point(100, 37), cv::Point(319, 239), cv::Point(250, 5)}) {
        const cv::Point2f expected =
            warp.toFrame(cv::Point2f((p.x + 0.5f) * 2 - 0.5f, (p.y + 0.5f) * 2 - 0.5f));
        EXPECT_LT(cv::norm(cv::Point2f(mapX.at<float>(p), mapY.at<float>(p)) - expected), 1e-3) << p;
    }

    // Too few matches change nothing.
    EXPECT_EQ(warp.fit({{1, 1}, {2, 2}}, {{500, 500}, {600, 600}}), 0);
    EXPECT_EQ(warp.vertices(), after);
}

// A print on a shirt: bent over a cylinder and wrinkled, turning and tilting as it moves, its bend
// tightening from 3 to 1.5 print widths. From the frame it is found in, the warp puts the print's
// points within 3 px of where they are, where the rigid fit is further off; the pose stays.
TEST(SurfaceWarp, ContentStaysOnABentPrintAsItMoves) {
    const cv::Mat print = testing::makePrint(500);
    const std::vector<TargetRecord> targets = {buildTarget(print, "shirt", 20, "print")};
    const auto camera = CameraIntrinsics::fromFieldOfView(640, 480, 60);
    TrackingCore core(targets, camera);
    const float toReference = float(targets[0].referenceSize.width) / float(print.cols);
    std::vector<double> rigid, warped;
    int seenFrames = 0, posed = 0;
    for (int f = 0; f < 30; ++f) {
        const auto surface = synthetic::shirtInMotion(camera, print.size(), f / 29.0);
        cv::Mat frame = testing::makeBackground({640, 480}, 1);
        synthetic::drawOnSurface(frame, print, surface);
        cv::GaussianBlur(frame, frame, cv::Size(0, 0), 0.7);
        const auto report = core.process(testing::toGray(frame), f / 30.0);
        // The app places content once the print is found: from its second frame.
        if (!report.poses[0]) continue;
        ++posed;
        if (!core.seen(0)) continue;
        ++seenFrames;
        for (const cv::Point2f at : surface.gridPoints(9, 7)) {
            const cv::Point2f where = surface.project(at);
            rigid.push_back(cv::norm(projectPoints(core.homography(0), {at * toReference}).front() - where));
            warped.push_back(cv::norm(core.surface(0).toFrame(at * toReference) - where));
        }
    }
    EXPECT_GE(posed, 28) << "the app's pose is still reported";
    EXPECT_GE(seenFrames, 28);
    EXPECT_GT(percentile(rigid, 0.95), 4.0) << "the bend is strong enough to matter";
    EXPECT_LT(percentile(warped, 0.95), 3.0);
    EXPECT_LT(percentile(warped, 0.5), 1.2);
}

// A print busy in its middle and faint towards its sides, bent tightly over a cylinder: its sides,
// where the bend carries it furthest from the rigid fit, are followed as well as its middle.
TEST(SurfaceWarp, TheSidesOfAPrintBusyInItsMiddleAreFollowedToo) {
    cv::Mat print = testing::makePrint(512);
    const cv::Mat grey(print.size(), print.type(), cv::Scalar(150, 150, 150));
    for (int x = 0; x < print.cols; ++x) {
        const double side = std::abs(x / double(print.cols) - 0.5);
        const double keep = side < 0.25 ? 1 : 0.3; // a third of the contrast on the outer quarters
        cv::addWeighted(print.col(x), keep, grey.col(x), 1 - keep, 0, print.col(x));
    }
    const std::vector<TargetRecord> targets = {buildTarget(print, "busy", 20, "print")};
    const auto camera = CameraIntrinsics::fromFieldOfView(640, 480, 60);
    const auto view = testing::viewOf(camera, print.size(), 0.2, {20, 0, 10, 0.6, {0, 0}});
    synthetic::SurfaceTruth surface{camera, view.rotation, view.translation, print.size(), 0.2, {}};
    surface.shape.radiusMetres = 1.5 * 0.2;
    cv::Mat frame = testing::makeBackground({640, 480}, 1);
    synthetic::drawOnSurface(frame, print, surface);
    TrackingCore core(targets, camera);
    for (int f = 0; f < 4; ++f)
        core.process(testing::toGray(frame), f / 30.0);
    ASSERT_TRUE(core.seen(0));
    const float toReference = float(targets[0].referenceSize.width) / float(print.cols);
    std::vector<double> sides, rigid;
    for (const cv::Point2f at : surface.gridPoints(9, 7)) {
        if (std::abs(at.x / float(print.cols) - 0.5f) < 0.3f) continue;
        const cv::Point2f where = surface.project(at);
        sides.push_back(cv::norm(core.surface(0).toFrame(at * toReference) - where));
        rigid.push_back(cv::norm(projectPoints(core.homography(0), {at * toReference}).front() - where));
    }
    EXPECT_GT(percentile(rigid, 0.5), 4.0) << "the sides are bent away from the rigid fit";
    EXPECT_LT(percentile(sides, 0.95), 3.0);
}

// The app's tracker: the pose stays the print's rigid placement, and a point of the picture asked
// for through surfacePoint lies where it is on the bent print; nothing for a print not found.
TEST(SurfaceWarp, TheTrackerTellsWhereAPicturePointIsOnTheBentPrint) {
    const cv::Mat picture = testing::makePrint(500, {1200, 900}); // built down to the reference size
    const auto camera = CameraIntrinsics::fromFieldOfView(640, 480, 60);
    TrackerSettings settings;
    settings.worker = false;
    Tracker tracker(TargetDataset({buildTarget(picture, "shirt", 20, "print")}), camera, settings);
    EXPECT_FALSE(tracker.surfacePoint("shirt", {600, 450}));
    const auto surface = synthetic::shirtInMotion(camera, picture.size(), 1); // 1.5 widths, 35 degrees
    cv::Mat frame = testing::makeBackground({640, 480}, 1);
    synthetic::drawOnSurface(frame, picture, surface);
    for (int f = 0; f < 8; ++f) {
        tracker.pushFrame(frame, f / 30.0);
        tracker.poll();
    }
    ASSERT_TRUE(tracker.pose("shirt"));
    EXPECT_FALSE(tracker.surfacePoint("nobody", {600, 450}));
    std::vector<double> onSurface, rigid;
    const auto corners = tracker.pose("shirt")->corners;
    const float w = float(picture.cols), h = float(picture.rows);
    const cv::Matx33d placed(
        cv::getPerspectiveTransform(std::vector<cv::Point2f>{{0, 0}, {w, 0}, {w, h}, {0, h}},
                                    std::vector<cv::Point2f>{{corners[0].x, corners[0].y},
                                                             {corners[1].x, corners[1].y},
                                                             {corners[2].x, corners[2].y},
                                                             {corners[3].x, corners[3].y}}));
    for (const cv::Point2f at : surface.gridPoints(9, 7)) {
        const auto seen = tracker.surfacePoint("shirt", at);
        ASSERT_TRUE(seen);
        onSurface.push_back(cv::norm(*seen - surface.project(at)));
        rigid.push_back(cv::norm(projectPoints(placed, {at}).front() - surface.project(at)));
    }
    EXPECT_GT(percentile(rigid, 0.95), 4.0);
    EXPECT_LT(percentile(onSurface, 0.95), 3.0);
}

} // namespace
} // namespace engine::tracking
