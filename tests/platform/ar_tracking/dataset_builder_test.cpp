// Building target records from pictures: ratings, and refusals of pictures that can't be tracked.

#include "platform/ar_tracking/dataset_builder.h"
#include "synthetic_scene.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <fstream>

namespace engine::tracking {
namespace {

// Turns a refusal into its message. "accepted" contains none of the expected reasons, so a picture
// wrongly let through fails the caller's search. Exceptions of other types pass through and fail
// the test.
std::string refusal(const cv::Mat& picture, const std::string& label) {
    try {
        buildTarget(picture, "t", 20, label);
    } catch (const PrintRefused& e) {
        return e.what();
    }
    return "accepted";
}

TEST(DatasetBuilder, RichPrintGetsATopRatingAndItsPhysicalSize) {
    const TargetRecord t =
        buildTarget(testing::makePrint(4, {1280, 960}), "Siren_Wagon_Frenzy_Unlocked", 24, "p.jpg");
    EXPECT_GE(t.rating, 4);
    EXPECT_EQ(t.ratingReason, "");
    EXPECT_FLOAT_EQ(t.widthMetres, 0.24f);
    // The height follows from the picture's shape: 24 cm x 960 / 1280 is 18 cm.
    EXPECT_FLOAT_EQ(t.heightMetres, 0.18f);
    EXPECT_EQ(t.imageWidth, 1280);
    // Large pictures are scaled down to the reference size; features and tracking points lie inside it.
    EXPECT_EQ(t.referenceSize, cv::Size(640, 480));
    // Descriptors are matched to keypoints by row, so the two counts must agree. The bounds check
    // below leaves out the right and bottom edges, so x = 640 would fail.
    EXPECT_EQ(t.descriptors.rows, int(t.keypoints.size()));
    for (const auto& kp : t.keypoints)
        ASSERT_TRUE(cv::Rect2f(0, 0, 640, 480).contains(kp.pt));
    EXPECT_GE(t.trackPoints.size(), 50u);
    EXPECT_GT(t.pyramidLevels, 3);
}

TEST(DatasetBuilder, PicturesThatCannotBeTrackedAreRefusedWithTheReason) {
    cv::Mat grey(480, 640, CV_8UC3, cv::Scalar(128, 128, 128));
    cv::Mat blurred;
    // A zero kernel size makes OpenCV work it out from the sigma of 25, which is strong enough to
    // smooth away the print's detail.
    cv::GaussianBlur(testing::makePrint(8), blurred, cv::Size(0, 0), 25);
    struct Case {
        const char* label;
        cv::Mat picture;
        const char* reason;
    };
    // The tiny picture is wide enough at 200 px but only 90 px high, so one short side is enough
    // for refusal. The blurred case gives only the start of its message and leaves the detail
    // open.
    const Case cases[] = {
        {"grey.png", grey, "grey.png: too poor to track: no features found"},
        {"blurred.png", blurred, "blurred.png: too poor to track"},
        {"tiny.png", testing::makePrint(3, {200, 90}),
         "tiny.png: too small to track (200x90 px; at least 120 px on each side)"},
        {"empty.png", cv::Mat(), "empty.png: empty picture"},
    };
    for (const auto& c : cases)
        EXPECT_NE(refusal(c.picture, c.label).find(c.reason), std::string::npos)
            << refusal(c.picture, c.label);
}

TEST(DatasetBuilder, RepetitivePatternIsRatedLowWithTheReason) {
    // Identical tiles: every feature has look-alikes all over the print.
    const cv::Mat tile = testing::makePrint(12, {80, 80});
    cv::Mat tiled;
    // Six rows of eight 80 px tiles make a 640x480 picture, so its size is no reason for a low
    // rating.
    cv::repeat(tile, 6, 8, tiled);
    // Either outcome is acceptable, a low rating or a refusal. A refusal is recorded as rating 0
    // with its message as the reason, so the same two checks serve both.
    RichnessRating rated;
    try {
        const TargetRecord t = buildTarget(tiled, "tiles", 20, "tiles.png");
        rated = {t.rating, t.ratingReason};
    } catch (const PrintRefused& e) {
        rated = {0, e.what()};
    }
    EXPECT_LE(rated.rating, 2);
    EXPECT_NE(rated.reason.find("repetitive pattern"), std::string::npos) << rated.reason;
}

TEST(DatasetBuilder, BadArgumentsAndUnreadableFilesAreNamed) {
    const cv::Mat print = testing::makePrint(9);
    EXPECT_THROW(buildTarget(print, "t", 0, "p"), PrintRefused);
    EXPECT_THROW(buildTarget(print, "", 20, "p"), PrintRefused);
    vestro::testing::TempFolder folder{"tracking"};
    // The name ends in .jpg but the content is text, so the refusal has to come from reading the
    // file and not from its extension.
    const auto notAPicture = folder.path() / "notes.jpg";
    std::ofstream(notAPicture) << "not a picture";
    try {
        buildTargetFromFile(notAPicture, "t", 20);
        ADD_FAILURE() << "accepted a text file";
    } catch (const PrintRefused& e) {
        EXPECT_EQ(std::string(e.what()), notAPicture.string() + ": cannot be read as a picture");
    }
}

} // namespace
} // namespace engine::tracking
