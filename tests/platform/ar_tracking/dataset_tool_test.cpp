// The vestro-dataset tool, run as users run it.

#include "platform/ar_tracking/target_dataset.h"
#include "synthetic_scene.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include <array>
#include <cstdio>
#include <fstream>
#include <sys/wait.h>

namespace engine::tracking {
namespace {

struct ToolRun {
    int exitCode;
    std::string output; // stdout and stderr together
};

// Runs the tool through the shell and collects what it prints. The shell splits the arguments at
// spaces, so a path containing one would need quotes from the caller. An exit code of -1 means the
// tool could not be started or did not exit normally, which keeps a crash apart from the tool's
// own code 1.
ToolRun runTool(const std::string& arguments) {
    // popen passes on standard output only, so the error stream is joined to it; otherwise
    // refusals printed there would be lost.
    const std::string command = std::string(VESTRO_DATASET_TOOL) + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return {-1, "popen failed"};
    std::string out;
    std::array<char, 4096> buffer{};
    // Reads to the end of the output before closing the pipe, so the tool can finish writing;
    // fread gives 0 at the end.
    while (size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
        out.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// GoogleTest builds a new fixture for each test, so every test has its own folder and none sees
// another's output.
class DatasetToolTest : public ::testing::Test {
  protected:
    std::string writePicture(const std::string& name, const cv::Mat& picture) {
        const auto path = folder_.path() / name;
        // OpenCV picks the format from the file name's extension, so callers choose JPEG or PNG
        // through the name.
        cv::imwrite(path.string(), picture);
        return path.string();
    }
    testing::TempFolder folder_;
};

TEST_F(DatasetToolTest, BuildsThenInspectsADataset) {
    const auto a = writePicture("siren.jpg", testing::makePrint(1));
    const auto b = writePicture("egg.png", testing::makePrint(2, {480, 640}));
    const auto out = folder_.path() / "Trackset";
    // Names and widths pair with the pictures by position: the first print is 20 cm wide, the
    // second 15 cm.
    const ToolRun build = runTool(
        "build " + a + " " + b +
        " --name Siren_Wagon_Frenzy_Unlocked --name The_Merry_Eggling --width-cm 20 15 -o " + out.string());
    ASSERT_EQ(build.exitCode, 0) << build.output;
    EXPECT_NE(build.output.find("2/2"), std::string::npos) << "progress is shown: " << build.output;
    const auto dataset = TargetDataset::load(out);
    // Stops the test if the count is wrong, because the lines below index the second target.
    ASSERT_EQ(dataset.size(), 2u);
    EXPECT_EQ(dataset.targets()[1].name, "The_Merry_Eggling");
    EXPECT_FLOAT_EQ(dataset.targets()[1].widthMetres, 0.15f);
    EXPECT_TRUE(std::filesystem::exists(out / kDatasetListFile));

    const ToolRun inspect = runTool("inspect " + out.string());
    ASSERT_EQ(inspect.exitCode, 0) << inspect.output;
    EXPECT_NE(inspect.output.find("2 targets"), std::string::npos) << inspect.output;
    // Heights follow from the pixels: 20 cm x 480 / 640 is 15 cm here, and for the upright second
    // print 15 cm x 640 / 480 is 20 cm.
    EXPECT_NE(inspect.output.find("Siren_Wagon_Frenzy_Unlocked: 20.0 x 15.0 cm, picture 640x480 px"),
              std::string::npos)
        << inspect.output;
    EXPECT_NE(inspect.output.find("The_Merry_Eggling: 15.0 x 20.0 cm"), std::string::npos) << inspect.output;
}

// One poor picture fails the whole build, even beside a good one. The message must blame only the
// poor picture, and no features file may be left behind.
TEST_F(DatasetToolTest, RefusesPoorPicturesByNameAndWritesNothing) {
    const auto good = writePicture("good.png", testing::makePrint(3));
    const auto flat = writePicture("flat.png", cv::Mat(480, 640, CV_8UC3, cv::Scalar(128, 128, 128)));
    const auto out = folder_.path() / "out";
    const ToolRun build = runTool("build " + good + " " + flat + " --width-cm 20 -o " + out.string());
    EXPECT_EQ(build.exitCode, 1);
    EXPECT_NE(build.output.find("refused: " + flat + ": too poor to track"), std::string::npos)
        << build.output;
    EXPECT_EQ(build.output.find("refused: " + good), std::string::npos) << build.output;
    EXPECT_FALSE(std::filesystem::exists(out / kDatasetFeaturesFile));
}

TEST_F(DatasetToolTest, ArgumentMistakesAreExplained) {
    const auto a = writePicture("a.png", testing::makePrint(4));
    const auto b = writePicture("b.png", testing::makePrint(5));
    const auto out = (folder_.path() / "out").string();
    // Each command has one mistake, paired with a part of the message it must produce. The inspect
    // case relies on the builds before it having failed, so that no dataset exists in the output
    // folder.
    const std::pair<std::string, std::string> cases[] = {
        {"build " + a + " " + b + " --name One --width-cm 20 -o " + out, "2 prints but 1 names"},
        {"build " + a + " " + b + " --width-cm 20 10 5 -o " + out,
         "one --width-cm for all prints or one per print"},
        {"build " + a + " " + b + " --name X --name X --width-cm 20 -o " + out, "\"X\" is given twice"},
        {"build " + a + " -o " + out, "--width-cm is required"},
        {"inspect " + out, out + "/VestroPlus.dat: cannot be opened"},
    };
    // Checks the message as well as the exit code, since a crash would also give a non-zero code.
    for (const auto& [args, message] : cases) {
        const ToolRun run = runTool(args);
        EXPECT_NE(run.exitCode, 0) << args;
        EXPECT_NE(run.output.find(message), std::string::npos) << args << "\n" << run.output;
    }
    const ToolRun help = runTool("build --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("--width-cm"), std::string::npos) << help.output;
}

TEST_F(DatasetToolTest, InspectRefusesADamagedDataset) {
    const auto a = writePicture("a.png", testing::makePrint(6));
    const auto out = folder_.path() / "out";
    // The build must succeed first, so that the later failure can only come from the shortened
    // file.
    ASSERT_EQ(runTool("build " + a + " --width-cm 20 -o " + out.string()).exitCode, 0);
    // Cuts the file to 100 bytes. The real file must be longer than that, because resize_file
    // would otherwise pad it with zeros and not truncate it.
    std::filesystem::resize_file(out / kDatasetFeaturesFile, 100);
    const ToolRun inspect = runTool("inspect " + out.string());
    EXPECT_EQ(inspect.exitCode, 1);
    EXPECT_NE(inspect.output.find("VestroPlus.dat: truncated"), std::string::npos) << inspect.output;
}

} // namespace
} // namespace engine::tracking
