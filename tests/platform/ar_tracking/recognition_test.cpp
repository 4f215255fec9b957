// Recognition from scratch: synthetic views under known poses, and real photographs.

#include "platform/ar_tracking/dataset_builder.h"
#include "platform/ar_tracking/hard_views.h"
#include "platform/ar_tracking/quad_check.h"
#include "platform/ar_tracking/tracking_core.h"
#include "synthetic_scene.h"

#include <gtest/gtest.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace engine::tracking {
namespace {

using testing::PrintView;

// Checks recognition from a first frame through to corners and pose. Most tests build targets from
// generated prints, draw a print into a background with a known homography, and pass the grey
// frame to TrackingCore. The homography it reports projects the target's corners into the frame,
// where they are compared with the true ones. Others use OpenCV's sample photographs, with SIFT or
// a stored homography as the truth, or feed in frames that should give nothing. The core keeps
// state between frames, so most cases start with a new one.
const CameraIntrinsics kCamera = CameraIntrinsics::fromFieldOfView(640, 480, 60);

// Runs frames until the target counts as found; returns the frame index of the found event or -1.
int framesUntilFound(TrackingCore& core, const cv::Mat& gray, int maxFrames) {
    // The tracker is not reset here, so it carries on from whatever it was given before. Times
    // advance as at 30 frames a second, starting from 0.
    for (int i = 0; i < maxFrames; ++i) {
        const auto report = core.process(gray, i / 30.0);
        // A Found event of any target ends the search, so this suits datasets with one target;
        // tests with several read the events themselves.
        for (const auto& e : report.events)
            if (e.type == TrackingEventType::Found) return i;
    }
    return -1;
}

// The product a^T * b is the rotation between the two, and its trace is 1 + 2 cos(angle): a trace
// of 2 gives a cosine of 0.5 and so 60 degrees. Rounding can push the cosine just past 1, where
// acos returns NaN, hence the clamp.
double angleBetween(const cv::Matx33d& a, const cv::Matx33d& b) {
    const cv::Matx33d d = a.t() * b;
    const double c = std::clamp((cv::trace(d) - 1) / 2, -1.0, 1.0);
    return std::acos(c) * 180 / CV_PI;
}

// One view of the print: three angles in degrees, the fill as a fraction, and the corner error
// allowed for it in pixels. The allowance grows with the tilt, from 2 px up to 30 degrees to 3 px
// at 60.
struct ViewCase {
    double tilt, roll, pan, fill;
    double maxCornerPx;
};

// Holds no state of its own; it only ties the test body below to its list of views.
class SyntheticViewTest : public ::testing::TestWithParam<ViewCase> {};

// Draws the print under the view's homography, lets the tracker find it, and checks the result in
// two steps: first the projected corners in pixels, then the pose worked out from those same
// corners. A corner error therefore shows up in the pose as well.
TEST_P(SyntheticViewTest, RecoversCornersAndPoseOfKnownView) {
    const ViewCase c = GetParam();
    const cv::Mat print = testing::makePrint(7);
    const TargetRecord target = buildTarget(print, "Siren_Wagon_Frenzy_Unlocked", 20, "print 7");
    const std::vector<TargetRecord> targets = {target};

    // The width of 0.20 here and the 20 given to buildTarget are the same length in metres and
    // centimetres. The distance in the pose scales with the width, so changing only one of them
    // breaks the translation check.
    const auto truth = testing::viewOf(kCamera, print.size(), 0.20, PrintView{c.tilt, c.roll, c.pan, c.fill});
    cv::Mat frame = testing::makeBackground({640, 480}, 0);
    testing::drawPrint(frame, print, truth.homography);

    TrackingCore core(targets, kCamera);
    const cv::Mat gray = testing::toGray(frame);
    // The event must come with the second frame, index 1. Coming on the first frame would fail
    // just as coming late would.
    ASSERT_EQ(framesUntilFound(core, gray, 4), 1) << "tilt " << c.tilt;
    const auto corners = projectPoints(core.homography(0), target.corners());
    const double err = testing::maxCornerError(corners, truth.corners);
    EXPECT_LT(err, c.maxCornerPx) << "tilt " << c.tilt << " roll " << c.roll;

    const auto pose = poseFromCorners(corners, target, kCamera);
    ASSERT_TRUE(pose);
    const cv::Vec3d t(pose->translation.x, pose->translation.y, pose->translation.z);
    // The allowance is relative to the depth: for a print 0.4 m away the position may be off by 8
    // mm.
    EXPECT_LT(cv::norm(t - truth.translation), 0.02 * truth.translation[2]) << "tilt " << c.tilt;
    const glm::mat3 r = glm::mat3_cast(pose->rotation);
    // glm indexes a matrix by column first and OpenCV by row first, so the indices are swapped in
    // the copy. Copying them straight would give the inverse rotation.
    cv::Matx33d rot;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            rot(i, j) = r[j][i];
    EXPECT_LT(angleBetween(rot, truth.rotation), 2.0) << "tilt " << c.tilt;
}

// Six views: frontal, two moderate tilts, a steep one, a small print turned on its side, and one
// that nearly fills the frame.
INSTANTIATE_TEST_SUITE_P(Tilts, SyntheticViewTest,
                         ::testing::Values(ViewCase{0, 0, 0, 0.6, 2.0}, ViewCase{30, 15, 0, 0.6, 2.0},
                                           ViewCase{45, 0, 20, 0.6, 2.5}, ViewCase{60, 0, 0, 0.7, 3.0},
                                           ViewCase{0, 90, 0, 0.35, 2.0}, ViewCase{20, 0, 0, 0.95, 2.0}),
                         [](const ::testing::TestParamInfo<ViewCase>& param) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs them to be unique. The first view becomes
                             // tilt0_roll0_pan0_fill60; a negative angle would add a minus sign
                             // and be rejected.
                             const ViewCase& c = param.param;
                             return "tilt" + std::to_string(int(c.tilt)) + "_roll" +
                                    std::to_string(int(c.roll)) + "_pan" + std::to_string(int(c.pan)) +
                                    "_fill" + std::to_string(int(c.fill * 100));
                         });

// A clean view (no blur, noise or light) leaves only the alignment's own error: the re-alignment
// against the half-size track image must place the corners to a fraction of a pixel. Reading track
// pixels as reference pixels times the scale, without the shrink's half-pixel shift, put them
// about 0.4 px off.
TEST(Alignment, CornersOfACleanViewAreExactToAFifthOfAPixel) {
    const cv::Mat print = testing::makePrint(7);
    const std::vector<TargetRecord> targets = {buildTarget(print, "clean", 20, "print 7")};
    // At a scale of 1 nothing is shrunk, and the half-pixel shift this test watches for could not
    // show up.
    ASSERT_GT(targets[0].trackScale, 1.5f) << "the case needs a shrunk track image";
    for (const PrintView view : {PrintView{0, 0, 0, 0.6}, PrintView{25, 10, 0, 0.5, {0.05, -0.05}},
                                 PrintView{10, -30, 20, 0.7}}) {
        const auto truth = testing::viewOf(kCamera, print.size(), 0.20, view);
        cv::Mat frame = testing::makeBackground({640, 480}, 0);
        testing::drawPrint(frame, print, truth.homography);
        // A new tracker for each view makes it detect the print afresh instead of following it
        // from the previous view.
        TrackingCore core(targets, kCamera);
        // One frame is enough: seen() is already true after the first detection, while the Found
        // event needs another frame.
        core.process(testing::toGray(frame), 0);
        ASSERT_TRUE(core.seen(0)) << "tilt " << view.tiltDeg;
        const auto corners = projectPoints(core.homography(0), targets[0].corners());
        // The median holds the typical corner to a fifth of a pixel, and the maximum below gives a
        // single corner twice that.
        EXPECT_LT(testing::medianCornerError(corners, truth.corners), 0.2) << "tilt " << view.tiltDeg;
        EXPECT_LT(testing::maxCornerError(corners, truth.corners), 0.4) << "tilt " << view.tiltDeg;
    }
}

// What lets a new detection through: the print where the guess puts it agrees with its reference,
// clean or dim, blurred and noisy; another print that shares only its middle (a logo, say) does not,
// though the tracking points there agree with the guess, and is not reported as the target.
TEST(Alignment, ThePrintAgreesWithItsReferenceAndOneSharingALogoDoesNot) {
    const cv::Mat print = testing::makePrint(7);
    const std::vector<TargetRecord> targets = {buildTarget(print, "agree", 20, "print 7")};
    // The refiner is called directly with the true homography as its guess, so feature detection
    // plays no part in the agreement measured here.
    const ReferenceRefiner refiner(targets);
    const double threshold = TrackerSettings{}.minAgreement;
    const auto truth = testing::viewOf(kCamera, print.size(), 0.20, PrintView{30, 20, 0, 0.6});
    // Every print is drawn under the same homography, so only the picture and its quality differ
    // between frames. The hard version is blurred first, then darkened, and gets its noise last,
    // so that the noise itself is not smoothed away.
    const auto frameOf = [&](const cv::Mat& shown, bool hard) {
        cv::Mat frame = testing::makeBackground({640, 480}, 1);
        testing::drawPrint(frame, shown, truth.homography);
        if (hard) {
            cv::GaussianBlur(frame, frame, {0, 0}, 1.5);
            synthetic::exposeFrame(frame, 0.6, 1.4);
            synthetic::addSignalNoise(frame, 4, 0.3, 1);
        }
        return testing::toGray(frame);
    };
    for (const bool hard : {false, true}) {
        const auto aligned = refiner.refine(frameOf(print, hard), 0, truth.homography);
        ASSERT_TRUE(aligned) << "hard " << hard;
        // A clean print must exceed 0.6. A degraded one needs only twice the threshold, which
        // still leaves a margin above the point where it would be turned down.
        EXPECT_GT(aligned->agreement, hard ? 2 * threshold : 0.6) << "hard " << hard;
    }
    for (const uint64_t seed : {8, 9}) {
        cv::Mat other = testing::makePrint(seed);
        const cv::Rect logo(250, 170, 140, 140); // 6 % of the print
        // The patch goes to the same place in both prints, so points inside it line up under the
        // guess. other(logo) refers to the pixels of the other print, so copying into it changes
        // that print.
        print(logo).copyTo(other(logo));
        const auto aligned = refiner.refine(frameOf(other, false), 0, truth.homography);
        // The alignment itself is expected to succeed on the shared patch; it is the agreement
        // value that must tell the two prints apart.
        ASSERT_TRUE(aligned) << "print " << seed;
        EXPECT_LT(aligned->agreement, threshold) << "print " << seed;
        // Without the agreement check the tracker took the second of these for the target.
        TrackingCore core(targets, kCamera);
        core.process(frameOf(other, false), 0);
        EXPECT_FALSE(core.seen(0)) << "print " << seed;
    }
}

// An independent oracle for real photographs: SIFT, brute-force ratio matching and RANSAC.
cv::Matx33d siftHomography(const cv::Mat& print, const cv::Mat& scene) {
    auto sift = cv::SIFT::create();
    std::vector<cv::KeyPoint> a, b;
    cv::Mat da, db;
    sift->detectAndCompute(print, cv::noArray(), a, da);
    sift->detectAndCompute(scene, cv::noArray(), b, db);
    std::vector<std::vector<cv::DMatch>> knn;
    // The two nearest descriptors are fetched so that the best can be compared with the runner-up.
    // With distances 60 and 100 the match is kept, as 60 is below 75; with 80 and 100 it is
    // dropped as ambiguous.
    cv::BFMatcher(cv::NORM_L2).knnMatch(da, db, knn, 2);
    std::vector<cv::Point2f> pa, pb;
    for (const auto& k : knn)
        if (k.size() == 2 && k[0].distance < 0.75f * k[1].distance) {
            pa.push_back(a[size_t(k[0].queryIdx)].pt);
            pb.push_back(b[size_t(k[0].trainIdx)].pt);
        }
    // RANSAC counts a pair as agreeing when it lands within 2 px. A homography needs at least four
    // pairs, so this suits only pictures known to share plenty of detail.
    return cv::Matx33d(cv::findHomography(pa, pb, cv::RANSAC, 2.0));
}

// The corners run from the origin along the width first and lie on the outer edge of the picture:
// a width of 640 gives x = 640, not the last pixel's 639.
std::vector<cv::Point2f> printCorners(cv::Size s) {
    return {{0, 0}, {float(s.width), 0}, {float(s.width), float(s.height)}, {0, float(s.height)}};
}

// The dataset's reference may be a scaled copy of the picture; corners are compared in picture pixels.
std::vector<cv::Point2f> foundCorners(const TrackingCore& core, const TargetRecord& target) {
    // The index is fixed at 0, so this works only for a tracker whose first target is the one
    // passed in.
    return projectPoints(core.homography(0), target.corners());
}

TEST(RealPhotographs, FindsTheBoxInAClutteredScene) {
    const cv::Mat box = testing::samplePicture("box.png");
    const cv::Mat scene = testing::samplePicture("box_in_scene.png");
    if (box.empty() || scene.empty()) GTEST_SKIP() << "OpenCV sample pictures are not installed";
    const TargetRecord target = buildTarget(box, "box", 12, "box.png");
    const std::vector<TargetRecord> targets = {target};
    // The camera is set up from the size of the photograph, since it is the photograph that is
    // passed as the frame.
    TrackingCore core(targets, CameraIntrinsics::fromFieldOfView(scene.cols, scene.rows, 60));
    ASSERT_EQ(framesUntilFound(core, testing::toGray(scene), 4), 1);

    // The oracle maps the corners of the picture, and the tracker those of its reference. Both end
    // up in scene pixels, so they can be compared even if the reference was scaled.
    const auto expected = projectPoints(siftHomography(box, scene), printCorners(box.size()));
    EXPECT_LT(testing::maxCornerError(foundCorners(core, target), expected), 4.0);
}

TEST(RealPhotographs, RecoversTheGroundTruthHomographyOfAStrongPerspective) {
    const cv::Mat first = testing::samplePicture("graf1.png");
    const cv::Mat third = testing::samplePicture("graf3.png");
    if (first.empty() || third.empty()) GTEST_SKIP() << "OpenCV sample pictures are not installed";
    cv::Mat truth;
    cv::FileStorage fs((testing::sampleFolder() / "H1to3p.xml").string(), cv::FileStorage::READ);
    fs["H13"] >> truth;
    // A file that is missing or lacks the entry leaves the matrix empty, and the test stops here
    // instead of using it below.
    ASSERT_FALSE(truth.empty());

    const TargetRecord target = buildTarget(first, "graf", 30, "graf1.png");
    const std::vector<TargetRecord> targets = {target};
    TrackingCore core(targets, CameraIntrinsics::fromFieldOfView(third.cols, third.rows, 60));
    ASSERT_EQ(framesUntilFound(core, testing::toGray(third), 4), 1);
    // Reference pixels -> graf1 pixels -> graf3 pixels.
    const double s = double(first.cols) / target.referenceSize.width;
    // The scaling is applied first, as the rightmost factor. If a picture 800 px wide had a
    // reference of 640 px, s would be 1.25 and reference pixel 100 would become picture pixel 125
    // before the stored homography is applied.
    const cv::Matx33d truthFromReference = cv::Matx33d(truth) * cv::Matx33d(s, 0, 0, 0, s, 0, 0, 0, 1);
    const auto expected = projectPoints(truthFromReference, target.corners());
    EXPECT_LT(testing::medianCornerError(foundCorners(core, target), expected), 3.0);
}

TEST(MultipleTargets, FourPrintsInOneFrameAreAllFound) {
    std::vector<TargetRecord> targets;
    std::vector<cv::Mat> prints;
    for (int i = 0; i < 6; ++i) { // two extra prints that are not in view
        prints.push_back(testing::makePrint(100 + uint64_t(i)));
        targets.push_back(buildTarget(prints.back(), "print" + std::to_string(i), 15, "print"));
    }
    cv::Mat frame = testing::makeBackground({640, 480}, 1);
    std::vector<testing::ViewTruth> truths;
    // Offsets of the print centres from the middle of the frame, one for each quarter, so that the
    // four prints do not cover each other.
    const cv::Point2d quadrant[] = {{-0.24, -0.24}, {0.24, -0.24}, {0.24, 0.24}, {-0.24, 0.24}};
    for (int i = 0; i < 4; ++i) {
        // The tilt rises with the index, giving 0, 10, 20 and 30 degrees.
        truths.push_back(testing::viewOf(kCamera, prints[size_t(i)].size(), 0.15,
                                         PrintView{10.0 * i, 5, 0, 0.4, quadrant[i]}));
        testing::drawPrint(frame, prints[size_t(i)], truths.back().homography);
    }
    TrackingCore core(targets, kCamera);
    const cv::Mat gray = testing::toGray(frame);
    // The value -1 stands for a target that has not been reported, which is what the two prints
    // out of view must still have at the end.
    std::vector<int> foundAt(targets.size(), -1);
    for (int f = 0; f < 6; ++f)
        for (const auto& e : core.process(gray, f / 30.0).events)
            if (e.type == TrackingEventType::Found) foundAt[size_t(e.target)] = f;
    for (int i = 0; i < 4; ++i) {
        // No print may be reported on its first sighting. The upper limit of 2 allows one frame
        // more than the earliest possible, since four prints compete in the same search.
        EXPECT_GE(foundAt[size_t(i)], 1) << "print " << i;
        EXPECT_LE(foundAt[size_t(i)], 2) << "print " << i;
        EXPECT_LT(testing::maxCornerError(projectPoints(core.homography(i), targets[size_t(i)].corners()),
                                          truths[size_t(i)].corners),
                  2.5)
            << "print " << i;
    }
    EXPECT_EQ(foundAt[4], -1);
    EXPECT_EQ(foundAt[5], -1);
}

TEST(Recognition, ASmallPrintIsFound) {
    // A quarter of the frame width, about 6 % of its area.
    const cv::Mat print = testing::makePrint(11);
    const std::vector<TargetRecord> targets = {buildTarget(print, "small", 20, "print 11")};
    // In a frame 640 px wide the print is only about 160 px across, and it sits off centre.
    const auto truth = testing::viewOf(kCamera, print.size(), 0.20, PrintView{0, 10, 0, 0.25, {0.2, 0.1}});
    cv::Mat frame = testing::makeBackground({640, 480}, 2);
    testing::drawPrint(frame, print, truth.homography);
    TrackingCore core(targets, kCamera);
    ASSERT_EQ(framesUntilFound(core, testing::toGray(frame), 4), 1);
    EXPECT_LT(testing::maxCornerError(projectPoints(core.homography(0), targets[0].corners()), truth.corners),
              2.0);
}

TEST(Recognition, APrintAFifthOfTheFrameWideIsFound) {
    // The print meets only the smallest reference levels, whose corners lie near their edges.
    const cv::Mat print = testing::makePrint(12);
    const std::vector<TargetRecord> targets = {buildTarget(print, "smaller", 20, "print 12")};
    // The print is tried towards two opposite corners of the frame, so that success does not
    // depend on one spot or one piece of background.
    for (const cv::Point2d shift : {cv::Point2d(-0.2, -0.15), cv::Point2d(0.15, 0.2)}) {
        const auto truth = testing::viewOf(kCamera, print.size(), 0.20, PrintView{10, 30, 0, 0.2, shift});
        cv::Mat frame = testing::makeBackground({640, 480}, 1);
        testing::drawPrint(frame, print, truth.homography);
        TrackingCore core(targets, kCamera);
        ASSERT_EQ(framesUntilFound(core, testing::toGray(frame), 4), 1) << shift;
        EXPECT_LT(
            testing::maxCornerError(projectPoints(core.homography(0), targets[0].corners()), truth.corners),
            2.5)
            << shift;
    }
}

TEST(Recognition, ASmallPrintHalfInShadowIsFound) {
    // Light falling off across the print to under a third, in a dim exposure with dark tones pressed
    // down: the shaded half's corners are faint. About 15 % of the frame. Without equalising the
    // frame's contrast first, none of these was found.
    struct Case {
        uint64_t print;
        double exposure, roll;
    };
    for (const Case c : {Case{11, 0.6, 20}, Case{11, 0.6, 150}, Case{12, 0.6, 20}, Case{12, 0.8, 150}}) {
        const cv::Mat print = testing::makePrint(c.print);
        // The target is built from the evenly lit print; only the copy drawn into the frame is
        // shaded.
        const std::vector<TargetRecord> targets = {buildTarget(print, "shaded", 20, "print")};
        cv::Mat lit;
        // The shading is done in floating point, and the values are rounded to bytes once, on the
        // way back.
        print.convertTo(lit, CV_32FC3);
        // The factor falls from 1 at the left edge to 0.65 in the middle and just over 0.3 at the
        // right edge.
        for (int x = 0; x < lit.cols; ++x)
            lit.col(x) *= 1.0 - 0.7 * x / lit.cols;
        lit.convertTo(lit, CV_8UC3);
        const auto truth =
            testing::viewOf(kCamera, print.size(), 0.20, PrintView{25, c.roll, 0, 0.45, {0.1, -0.05}});
        cv::Mat frame = testing::makeBackground({640, 480}, 3);
        testing::drawPrint(frame, lit, truth.homography);
        // The shading belongs to the print, but the exposure applies to the whole frame, so it has
        // to come after the print is drawn.
        synthetic::exposeFrame(frame, c.exposure, 1.4);
        TrackingCore core(targets, kCamera);
        ASSERT_EQ(framesUntilFound(core, testing::toGray(frame), 4), 1) << c.print << " " << c.exposure;
        EXPECT_LT(
            testing::maxCornerError(projectPoints(core.homography(0), targets[0].corners()), truth.corners), 2.5)
            << c.print << " " << c.exposure;
    }
}

TEST(MultipleTargets, APrintComingIntoViewWhileAnotherIsFollowedIsFoundBandByBand) {
    std::vector<TargetRecord> targets;
    std::vector<cv::Mat> prints;
    for (int i = 0; i < 3; ++i) {
        prints.push_back(testing::makePrint(200 + uint64_t(i)));
        targets.push_back(buildTarget(prints.back(), "print" + std::to_string(i), 15, "print"));
    }
    const cv::Mat background = testing::makeBackground({640, 480}, 2);
    const auto first = testing::viewOf(kCamera, {640, 480}, 0.15, PrintView{10, 0, 0, 0.4, {-0.22, -0.2}});
    // The newcomer lies low in the frame: only the last bands reach it.
    const auto second = testing::viewOf(kCamera, {640, 480}, 0.15, PrintView{15, 0, 0, 0.3, {0.25, 0.3}});
    cv::Mat alone = background.clone();
    testing::drawPrint(alone, prints[0], first.homography);
    cv::Mat both = alone.clone();
    testing::drawPrint(both, prints[1], second.homography);

    TrackerSettings settings;
    TrackingCore core(targets, kCamera, settings);
    // The first print is alone for four frames, long enough to be found and followed before the
    // second appears.
    const int arrives = 4;
    int foundAt = -1, searches = 0;
    // The loop stops at the event, or after 40 frames with foundAt still -1, which the check below
    // it reports.
    for (int f = 0; f < 40 && foundAt < 0; ++f) {
        const auto report = core.process(testing::toGray(f < arrives ? alone : both), f / 30.0);
        // The first frame is not counted, because nothing is followed yet and a search there is a
        // matter of course.
        searches += f > 0 && report.detectionRan;
        for (const auto& e : report.events)
            if (e.type == TrackingEventType::Found && e.target == 1) foundAt = f;
        // Searching for new prints must not cost the tracker the one it already follows, so this
        // is checked in every frame.
        ASSERT_TRUE(core.seen(0)) << "frame " << f;
    }
    // An earlier frame would mean that the print was reported before it was in view; -1 means that
    // it was not found at all.
    ASSERT_GE(foundAt, arrives);
    // Every band is searched once within searchBands scheduled searches; then it must be seen
    // twice in a row to count as found.
    EXPECT_LE(foundAt, arrives + settings.redetectEvery * settings.searchBands + settings.foundFrames);
    EXPECT_LT(
        testing::maxCornerError(projectPoints(core.homography(1), targets[1].corners()), second.corners),
        2.5);
    // Shows that searching went on after the first frame.
    EXPECT_GT(searches, 0);
}

TEST(Recognition, AnUnknownPictureFindsNothing) {
    // The dataset knows only print 5, while the frame shows print 6.
    const std::vector<TargetRecord> targets = {buildTarget(testing::makePrint(5), "p5", 20, "print 5")};
    TrackingCore core(targets, kCamera);
    cv::Mat frame = testing::makeBackground({640, 480}, 3);
    testing::drawPrint(frame, testing::makePrint(6),
                       testing::viewOf(kCamera, {640, 480}, 0.2, PrintView{}).homography);
    // Five frames give a wrong match several chances to be seen twice in a row and be reported.
    EXPECT_EQ(framesUntilFound(core, testing::toGray(frame), 5), -1);
}

// A dataset that came down empty: every frame, a print in view or a broken one, shows nothing.
TEST(Recognition, ADatasetOfNoPrintsFindsNothing) {
    const std::vector<TargetRecord> none;
    TrackingCore core(none, kCamera);
    cv::Mat frame = testing::makeBackground({640, 480}, 1);
    testing::drawPrint(frame, testing::makePrint(5),
                       testing::viewOf(kCamera, {640, 480}, 0.2, PrintView{10, 0, 0, 0.6}).homography);
    const cv::Mat frames[] = {testing::toGray(frame), cv::Mat(), cv::Mat(480, 640, CV_8U, cv::Scalar(0)),
                              cv::Mat(479, 641, CV_8U, cv::Scalar(255))};
    double t = 0;
    for (const cv::Mat& f : frames) {
        // The time is advanced within the call, so each frame is later than the one before and is
        // not an old frame to the tracker.
        const auto report = core.process(f, t += 1 / 30.0);
        EXPECT_TRUE(report.events.empty());
        EXPECT_TRUE(report.poses.empty());
    }
}

// Frames a broken camera or driver may hand over: nothing found, nothing thrown, and the print is
// still found in the next good frame.
TEST(Recognition, BadFramesFindNothingAndDoNotStopTheTracker) {
    const cv::Mat print = testing::makePrint(5);
    const std::vector<TargetRecord> targets = {buildTarget(print, "p5", 20, "print 5")};
    cv::Mat good = testing::makeBackground({640, 480}, 1);
    testing::drawPrint(good, print, testing::viewOf(kCamera, {640, 480}, 0.2, PrintView{10, 0, 0, 0.6}).homography);
    const cv::Mat goodGray = testing::toGray(good);
    // The good frame is placed inside a picture 700 px wide. A window on it has rows of 640 px
    // that start 700 bytes apart, so code that reads the pixels as one block would get a skewed
    // picture.
    cv::Mat wide(480, 700, CV_8U, cv::Scalar(0));
    goodGray.copyTo(wide(cv::Rect(30, 0, 640, 480)));
    const std::pair<const char*, cv::Mat> bad[] = {
        {"empty", cv::Mat()},
        {"one pixel", cv::Mat(1, 1, CV_8U, cv::Scalar(128))},
        {"one row", cv::Mat(1, 640, CV_8U, cv::Scalar(128))},
        {"all black", cv::Mat(480, 640, CV_8U, cv::Scalar(0))},
        {"all white", cv::Mat(480, 640, CV_8U, cv::Scalar(255))},
        {"odd size", cv::Mat(479, 641, CV_8U, cv::Scalar(90))},
    };
    // One tracker takes all the bad frames and then the good one, so any harm they do to its state
    // would show in the final search.
    TrackingCore core(targets, kCamera);
    for (const auto& [what, frame] : bad) {
        SCOPED_TRACE(what);
        // Each bad frame is repeated, since a print counts as found only after being seen more
        // than once. The times start again at 0 for each kind of frame, so the tracker also has to
        // cope with a clock that jumps back.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NO_THROW(core.process(frame, i));
            EXPECT_FALSE(core.seen(0));
        }
    }
    // A frame that is a window of a wider picture (rows are not contiguous) is read right.
    EXPECT_GE(framesUntilFound(core, wide(cv::Rect(30, 0, 640, 480)), 5), 0);

    const std::vector<TargetRecord> none;
    TrackingCore empty(none, kCamera);
    // Without targets, a good frame and an empty one must both pass through without an exception.
    EXPECT_NO_THROW(empty.process(goodGray, 0));
    EXPECT_NO_THROW(empty.process(cv::Mat(), 1));
}

} // namespace
} // namespace engine::tracking
