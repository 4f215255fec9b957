// The vestro-dataset tool, run as users run it.

#include "platform/ar_tracking/quad_check.h"
#include "platform/ar_tracking/synthetic_views.h"
#include "platform/ar_tracking/target_dataset.h"
#include "platform/ar_tracking/tracking_core.h"
#include "tests/platform/ar_tracking/synthetic_scene.h"
#include "tests/support/command_run.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace engine::tracking {
namespace {

using ToolRun = vestro::testing::CommandRun;

ToolRun runTool(const std::string& arguments) {
    return vestro::testing::runCommand(std::string(VESTRO_DATASET_TOOL) + " " + arguments);
}

class DatasetToolTest : public ::testing::Test {
  protected:
    // OpenCV picks the format from the extension in the name, so a .jpg is stored with loss and a
    // .png exactly. The full path is returned, ready to be pasted into a command line.
    std::string writePicture(const std::string& name, const cv::Mat& picture) {
        const auto path = folder_.path() / name;
        cv::imwrite(path.string(), picture);
        return path.string();
    }
    vestro::testing::TempFolder folder_{"tracking"};
};

TEST_F(DatasetToolTest, BuildsThenInspectsADataset) {
    const auto a = writePicture("siren.jpg", testing::makePrint(1));
    const auto b = writePicture("egg.png", testing::makePrint(2, {480, 640}));
    const auto out = folder_.path() / "Trackset";
    // Names and widths belong to the prints by position: siren.jpg gets the first name and 20 cm,
    // egg.png the second name and 15 cm.
    const ToolRun build = runTool(
        "build " + a + " " + b +
        " --name Siren_Wagon_Frenzy_Unlocked --name The_Merry_Eggling --width-cm 20 15 -o " + out.string());
    ASSERT_EQ(build.exitCode, 0) << build.output;
    EXPECT_NE(build.output.find("2/2"), std::string::npos) << "progress is shown: " << build.output;
    // Loading through the library checks the files themselves, apart from what the tool's own
    // inspect command prints about them.
    const auto dataset = TargetDataset::load(out);
    ASSERT_EQ(dataset.size(), 2u);
    EXPECT_EQ(dataset.targets()[1].name, "The_Merry_Eggling");
    // The option is in centimetres and the record in metres: 15 / 100 = 0.15.
    EXPECT_FLOAT_EQ(dataset.targets()[1].widthMetres, 0.15f);
    EXPECT_TRUE(std::filesystem::exists(out / kDatasetListFile));

    const ToolRun inspect = runTool("inspect " + out.string());
    ASSERT_EQ(inspect.exitCode, 0) << inspect.output;
    // Heights are not given on the command line; they follow from the picture's shape. A 640x480
    // picture 20 cm wide is 20 * 480 / 640 = 15 cm high.
    EXPECT_NE(inspect.output.find("2 targets"), std::string::npos) << inspect.output;
    EXPECT_NE(inspect.output.find("Siren_Wagon_Frenzy_Unlocked: 20.0 x 15.0 cm, picture 640x480 px"),
              std::string::npos)
        << inspect.output;
    // The upright print turns the ratio round: 15 cm wide and 15 * 640 / 480 = 20 cm high.
    EXPECT_NE(inspect.output.find("The_Merry_Eggling: 15.0 x 20.0 cm"), std::string::npos) << inspect.output;
}

TEST_F(DatasetToolTest, ARangeKeepsOnlyTheOftenFoundFeatures) {
    const auto print = writePicture("print.png", testing::makePrint(4));
    const auto whole = folder_.path() / "whole", range = folder_.path() / "range";
    // The same print is built twice, without and with --range, so that the smaller dataset can be
    // compared with the full one.
    ASSERT_EQ(runTool("build " + print + " --width-cm 20 -o " + whole.string()).exitCode, 0);
    const ToolRun build = runTool("build " + print + " --range --width-cm 20 -o " + range.string());
    ASSERT_EQ(build.exitCode, 0) << build.output;
    // The records are copied because each dataset is a temporary that is gone at the end of its
    // statement.
    const TargetRecord all = TargetDataset::load(whole).targets()[0];
    const TargetRecord kept = TargetDataset::load(range).targets()[0];
    // Counts the features with at least two hits; each comparison adds 0 or 1. The range build has
    // to keep exactly this many.
    size_t often = 0;
    for (const uint8_t h : all.featureHits)
        often += h >= 2;
    EXPECT_EQ(kept.keypoints.size(), often);
    // These two bounds keep the equality above from passing trivially: the filter must drop more
    // than half of the features and still leave over 200.
    EXPECT_LT(kept.keypoints.size(), all.keypoints.size() / 2);
    EXPECT_GT(kept.keypoints.size(), 200u);
    // Each kept feature is one of the whole dataset's, with its descriptor and hits.
    for (size_t k = 0; k < kept.keypoints.size(); k += 37) {
        // This search is linear, so the outer loop samples one kept feature in 37 instead of
        // trying them all.
        size_t i = 0;
        // Position alone may not identify a feature, as several can share a point at different
        // octaves or angles. The floats are compared exactly, so a feature detected anew with
        // slightly different values would not match.
        while (i < all.keypoints.size() && !(all.keypoints[i].pt == kept.keypoints[k].pt &&
                                             all.keypoints[i].octave == kept.keypoints[k].octave &&
                                             all.keypoints[i].angle == kept.keypoints[k].angle))
            ++i;
        // Reaching the end means no match, and the check must stop the test here because i is used
        // as an index next.
        ASSERT_LT(i, all.keypoints.size()) << "feature " << k;
        // A Hamming distance of 0 means that all bits of the two descriptors agree.
        EXPECT_EQ(cv::norm(kept.descriptors.row(int(k)), all.descriptors.row(int(i)), cv::NORM_HAMMING), 0);
        EXPECT_EQ(kept.featureHits[k], all.featureHits[i]);
        EXPECT_GE(kept.featureHits[k], 2);
    }
    // The infinity norm is the largest difference of any pixel, so 0 means the tracking picture is
    // the same in both datasets; --range affects the features only.
    EXPECT_EQ(cv::norm(kept.trackImage, all.trackImage, cv::NORM_INF), 0);
}

TEST_F(DatasetToolTest, RefusesPoorPicturesByNameAndWritesNothing) {
    const auto good = writePicture("good.png", testing::makePrint(3));
    // A picture of one even grey has no corners or edges, so there is nothing in it to detect.
    const auto flat = writePicture("flat.png", cv::Mat(480, 640, CV_8UC3, cv::Scalar(128, 128, 128)));
    const auto out = folder_.path() / "out";
    // The good print comes first, so the tool meets the poor one after a print it could accept;
    // the whole build must still fail.
    const ToolRun build = runTool("build " + good + " " + flat + " --width-cm 20 -o " + out.string());
    EXPECT_EQ(build.exitCode, 1);
    EXPECT_NE(build.output.find("refused: " + flat + ": too poor to track"), std::string::npos)
        << build.output;
    // The good print must not be blamed along with the poor one.
    EXPECT_EQ(build.output.find("refused: " + good), std::string::npos) << build.output;
    EXPECT_FALSE(std::filesystem::exists(out / kDatasetFeaturesFile));
}

TEST_F(DatasetToolTest, ArgumentMistakesAreExplained) {
    const auto a = writePicture("a.png", testing::makePrint(4));
    const auto b = writePicture("b.png", testing::makePrint(5));
    const auto out = (folder_.path() / "out").string();
    // Each command line is paired with a fragment of its message. The order matters for the
    // inspect case: the builds before it all fail, so the dataset folder must still hold no file
    // to open.
    const std::pair<std::string, std::string> cases[] = {
        {"build " + a + " " + b + " --name One --width-cm 20 -o " + out, "2 prints but 1 names"},
        {"build " + a + " " + b + " --width-cm 20 10 5 -o " + out,
         "one --width-cm for all prints or one per print"},
        {"build " + a + " " + b + " --name X --name X --width-cm 20 -o " + out, "\"X\" is given twice"},
        {"build " + a + " -o " + out, "--width-cm is required"},
        {"inspect " + out, out + "/VestroPlus.dat: cannot be opened"},
        // A picture type OpenCV has no writer for, and a folder that is not there.
        {"print -o " + out + ".txt", out + ".txt: cannot be written"},
        {"print -o " + out + "/missing/p.png", "p.png: cannot be written"},
    };
    for (const auto& [args, message] : cases) {
        const ToolRun run = runTool(args);
        EXPECT_GT(run.exitCode, 0) << args << ": an error, not a crash\n" << run.output;
        EXPECT_NE(run.output.find(message), std::string::npos) << args << "\n" << run.output;
    }
    // Asking for help succeeds even though the required prints, width and output are absent.
    const ToolRun help = runTool("build --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--width-cm"), std::string::npos) << help.output;
}

TEST_F(DatasetToolTest, InspectRefusesADamagedDataset) {
    const auto a = writePicture("a.png", testing::makePrint(6));
    const auto out = folder_.path() / "out";
    ASSERT_EQ(runTool("build " + a + " --width-cm 20 -o " + out.string()).exitCode, 0);
    // The file is cut short, not deleted, so it still opens and the damage has to be noticed while
    // reading its contents.
    std::filesystem::resize_file(out / kDatasetFeaturesFile, 100);
    const ToolRun inspect = runTool("inspect " + out.string());
    EXPECT_EQ(inspect.exitCode, 1);
    EXPECT_NE(inspect.output.find("VestroPlus.dat: truncated"), std::string::npos) << inspect.output;
}

// Splits at every comma and knows no quoting. An empty cell in the middle is kept, but one after a
// final comma is lost: "a,,b" gives three cells and "a,b," gives two. An empty line gives none.
std::vector<std::string> splitCsv(const std::string& line) {
    std::vector<std::string> cells;
    std::stringstream in(line);
    for (std::string cell; std::getline(in, cell, ',');)
        cells.push_back(cell);
    return cells;
}

TEST_F(DatasetToolTest, TestSetFramesMatchTheirGroundTruth) {
    // Prints made by the tool, a dataset built from them, then frames under known poses.
    const auto a = (folder_.path() / "a.jpg").string(), b = (folder_.path() / "b.png").string();
    // Different seeds make two different prints, one lying and one upright, so both shapes are
    // covered.
    ASSERT_EQ(runTool("print --seed 21 --width 800 --height 600 -o " + a).exitCode, 0);
    ASSERT_EQ(runTool("print --seed 22 --width 600 --height 800 -o " + b).exitCode, 0);
    const auto dataset = folder_.path() / "Trackset";
    // The single width applies to both prints. No --name is given, so the targets go by their file
    // names without the extension, which the lookup below relies on.
    ASSERT_EQ(runTool("build " + a + " " + b + " --width-cm 20 -o " + dataset.string()).exitCode, 0);
    const auto set = folder_.path() / "set";
    const ToolRun made =
        runTool("testset " + a + " " + b + " --frames 40 --seed 4 --max-tilt 35 --calm -o " + set.string());
    ASSERT_EQ(made.exitCode, 0) << made.output;

    const TargetDataset targets = TargetDataset::load(dataset);
    std::ifstream truth(set / "truth.csv");
    std::string line;
    // The first line holds the column names; it is read here so that the loop sees data only.
    std::getline(truth, line);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(line.rfind("frame,print,", 0), 0u) << line;
    int frames = 0, checked = 0;
    while (std::getline(truth, line)) {
        const auto cells = splitCsv(line);
        // Cells 9 to 16 are the x and y of the four corners, so for k = 3 the loop below reads
        // cells 15 and 16, the last of the 17. A shorter line must stop the test before that.
        ASSERT_EQ(cells.size(), 17u) << line;
        // Counted before the skips below, so the total covers frames that are not tracked as well.
        ++frames;
        // An unreadable picture comes back empty instead of throwing, so the size check also
        // catches a missing frame.
        const cv::Mat frame = cv::imread((set / cells[0]).string(), cv::IMREAD_GRAYSCALE);
        ASSERT_EQ(frame.size(), cv::Size(640, 480)) << cells[0];
        std::vector<cv::Point2f> expected;
        for (int k = 0; k < 4; ++k)
            expected.emplace_back(std::stof(cells[size_t(9 + 2 * k)]), std::stof(cells[size_t(10 + 2 * k)]));
        // Small or partly outside prints are not always found cold; whole ones of fair size must be.
        if (std::stod(cells[4]) < 0.35) continue;
        // All four corners must lie within the 640x480 frame; one outside is enough to skip it.
        bool inside = true;
        for (const auto& c : expected)
            inside &= c.x >= 0 && c.y >= 0 && c.x < 640 && c.y < 480;
        if (!inside) continue;
        // The truth file names the picture, the dataset the target: "a.jpg" is looked up as "a".
        const int target = targets.find(std::filesystem::path(cells[1]).stem().string());
        ASSERT_GE(target, 0) << cells[1];
        // A new core for each frame means that the print is found from this picture alone, with no
        // help from an earlier pose.
        TrackingCore core(targets.targets(), CameraIntrinsics::fromFieldOfView(640, 480, 60));
        core.process(frame, 0);
        ASSERT_TRUE(core.seen(target)) << cells[0];
        // How many pixels of the original picture make one pixel of the reference picture that the
        // homography starts from.
        const double s = double(targets.targets()[size_t(target)].imageWidth) /
                         targets.targets()[size_t(target)].referenceSize.width;
        // The corners are given in original pixels, so they are first divided by s and then
        // projected into the frame. If an 800x600 picture had a reference 400 wide, s would be 2
        // and its corner (800, 600) would enter the homography as (400, 300). They run clockwise
        // from the top left.
        const auto corners =
            projectPoints(core.homography(target) * cv::Matx33d(1 / s, 0, 0, 0, 1 / s, 0, 0, 0, 1),
                          {{0, 0},
                           {float(targets.targets()[size_t(target)].imageWidth), 0},
                           {float(targets.targets()[size_t(target)].imageWidth),
                            float(targets.targets()[size_t(target)].imageHeight)},
                           {0, float(targets.targets()[size_t(target)].imageHeight)}});
        EXPECT_LT(synthetic::maxCornerError(corners, expected), 3.0) << cells[0];
        ++checked;
    }
    EXPECT_EQ(frames, 40);
    // Without this minimum the test could pass with every frame skipped and no corner compared.
    EXPECT_GE(checked, 3) << "too few frames of fair size to check";
}

// Phone-like frames: one truth line per print (targets by file name, the others "distractor"),
// every frame written; they cannot also be calm.
TEST_F(DatasetToolTest, HardTestSetNamesEveryPrintInEachFrame) {
    const auto a = (folder_.path() / "a.png").string(), b = (folder_.path() / "b.png").string();
    ASSERT_EQ(runTool("print --seed 31 --width 640 --height 480 -o " + a).exitCode, 0);
    ASSERT_EQ(runTool("print --seed 32 --width 640 --height 480 -o " + b).exitCode, 0);
    const auto set = folder_.path() / "hard";
    // The two options contradict each other, so the command must fail; the same folder is then
    // used for the accepted run.
    EXPECT_NE(runTool("testset " + a + " --hard --calm -o " + set.string()).exitCode, 0);
    const ToolRun made =
        runTool("testset " + a + " " + b + " --hard --frames 30 --seed 3 -o " + set.string());
    ASSERT_EQ(made.exitCode, 0) << made.output;

    std::ifstream truth(set / "truth.csv");
    std::string line;
    std::getline(truth, line);
    // A kind column follows the frame here, so the print's name is cell 2 and not cell 1 as in the
    // plain test set.
    EXPECT_EQ(line.rfind("frame,kind,print,", 0), 0u) << line;
    // A frame has one line for each of its prints, so its name can repeat; sets count the distinct
    // values.
    std::set<std::string> frames, kinds, prints;
    while (std::getline(truth, line)) {
        const auto cells = splitCsv(line);
        ASSERT_EQ(cells.size(), 22u) << line;
        frames.insert(cells[0]);
        kinds.insert(cells[1]);
        prints.insert(cells[2]);
        EXPECT_TRUE(std::filesystem::exists(set / cells[0])) << cells[0];
    }
    // Equal to --frames, so each frame has at least one truth line, and none is named that was not
    // asked for.
    EXPECT_EQ(frames.size(), 30u);
    // Exact equality asks for both targets and at least one distractor somewhere in the set, and
    // allows no other name.
    EXPECT_EQ(prints, (std::set<std::string>{"a.png", "b.png", "distractor"}));
    EXPECT_GE(kinds.size(), 3u);
}

// Prints on fabric: each truth line names its bend, and surface.csv says where the print's points
// land (its first point is the print's top-left corner). Fabric needs hard frames and a sane range.
TEST_F(DatasetToolTest, FabricTestSetDescribesTheSurfaceOfEachPrint) {
    const auto a = (folder_.path() / "a.png").string();
    ASSERT_EQ(runTool("print --seed 33 --width 640 --height 480 -o " + a).exitCode, 0);
    const auto set = folder_.path() / "fabric";
    // Two refusals first: fabric without --hard, then a smallest radius of 3 above a largest of 2.
    EXPECT_NE(runTool("testset " + a + " --fabric 1 -o " + set.string()).exitCode, 0);
    EXPECT_NE(runTool("testset " + a + " --hard --fabric 1 --min-radius 3 --max-radius 2 -o " + set.string()).exitCode, 0);
    const ToolRun made = runTool("testset " + a + " --hard --distractors 0 --fabric 1 --min-radius 1.5 --max-radius 2 "
                                 "--frames 12 --seed 5 -o " + set.string());
    ASSERT_EQ(made.exitCode, 0) << made.output;

    // The files are read in step: each truth line owns the next 63 lines of surface.csv, so the
    // order of prints must be the same in both.
    std::ifstream truth(set / "truth.csv"), surface(set / "surface.csv");
    std::string line;
    std::getline(truth, line);
    std::getline(surface, line);
    EXPECT_EQ(line, "frame,print_in_frame,u,v,x,y");
    std::string lastFrame;
    int printInFrame = 0, lines = 0;
    while (std::getline(truth, line)) {
        const auto cells = splitCsv(line);
        ASSERT_EQ(cells.size(), 22u) << line;
        const double radius = std::stod(cells[20]), wrinkle = std::stod(cells[21]);
        // A print is either bent with a radius in the requested range, or has radius 0, meaning no
        // bend, and must then be wrinkled.
        EXPECT_TRUE((radius >= 1.5 && radius <= 2) || (radius == 0 && wrinkle > 0)) << line;
        // Numbers the prints within a frame by comparing with the line before, so the lines of one
        // frame must be adjacent. Frames f, f, g give 0, 1, 0.
        printInFrame = cells[0] == lastFrame ? printInFrame + 1 : 0;
        lastFrame = cells[0];
        for (int k = 0; k < 63; ++k) {
            std::string point;
            // Running out of lines here means that a print has fewer than 63 points.
            ASSERT_TRUE(std::getline(surface, point));
            const auto at = splitCsv(point);
            ASSERT_EQ(at.size(), 6u) << point;
            EXPECT_EQ(at[0], cells[0]);
            EXPECT_EQ(std::stoi(at[1]), printInFrame);
            // Only the first point has a counterpart in the truth line, whose cells 12 and 13 are
            // the x and y of the top-left corner. The small tolerance leaves room for rounding in
            // the written numbers.
            if (k > 0) continue;
            EXPECT_NEAR(std::stod(at[4]), std::stod(cells[12]), 0.01) << point;
            EXPECT_NEAR(std::stod(at[5]), std::stod(cells[13]), 0.01) << point;
        }
        ++lines;
    }
    // Twelve frames with at least one print each; more lines are allowed.
    EXPECT_GE(lines, 12);
    // Every surface line must have been used up by now, so one more read has to fail.
    EXPECT_FALSE(std::getline(surface, line)) << "a surface point without a print";
}

} // namespace
} // namespace engine::tracking
