// The two players with rendering: vestro-sim's capture command writes a PNG of the screen, and the
// desktop player runs headless at the size it is given.

#include "engine/image/image_codec.h"
#include "tests/engine/render/render_test_support.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder of its own and a way to run the built programs as a user would, through
// the shell.
class PlayersTest : public ::testing::Test {
  protected:
    // Runs a command line; returns its exit status and keeps what it printed.
    int run(const std::string& command) {
        const fs::path log = dir_ / "out.txt";
        // Both output streams go to one file, which the next run overwrites, so output_ holds the
        // text of the latest command only.
        const int status = std::system((command + " > " + log.string() + " 2>&1").c_str());
        std::ifstream in(log);
        output_.assign(std::istreambuf_iterator<char>(in), {});
        // std::system returns a wait status, not the exit code. A program ended by a signal has no
        // exit code and gives -1, which no check for 0 or 2 accepts.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Declared before dir_, which is initialised from it; members are built in order of
    // declaration.
    const vestro::testing::TempFolder tmp_{"players"};
    const fs::path dir_ = tmp_.path();
    std::string output_;
};

TEST_F(PlayersTest, SimCaptureWritesThePictureOfTheScreen) {
    // A red box 20 wide and 10 high, anchored with its pivot in the canvas's (0, 0) corner. The
    // scene has no camera, so the rest of the screen is expected black.
    std::ofstream(dir_ / "corner.scene.json") << R"({"name": "corner", "objects": [
        {"name": "Canvas", "rect": {}, "components": [{"type": "Canvas"}], "children": [
          {"name": "Box", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [20, 10]},
           "components": [{"type": "Image", "color": [1, 0, 0, 1]}]}]}]})";
    std::ofstream(dir_ / "shot.scenario")
        << "screen 120 200\nscene corner.scene.json\nframes 2\ncapture shot.png\n";
    // The scenario names its scene and its picture without a folder, and the command doesn't
    // change directory: both names have to resolve against the scenario's own folder.
    ASSERT_EQ(
        run(std::string(VESTRO_BINARY_DIR) + "/app/sim/vestro-sim " + (dir_ / "shot.scenario").string()), 0)
        << output_;
    std::ifstream in(dir_ / "shot.png", std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    const DecodedImage png = decodePng(bytes);
    ASSERT_TRUE(png) << png.error;
    EXPECT_EQ(png.texture->width(), 120);
    EXPECT_EQ(png.texture->height(), 200);
    // (2, 2) lies inside the box. (2, 12) is past its height of 10 and (22, 2) past its width of
    // 20, so the three points together catch a box of the wrong size or in the wrong corner.
    EXPECT_TRUE(test::near(test::rgbAt(*png.texture, 2, 2), {255, 0, 0}));
    EXPECT_TRUE(test::near(test::rgbAt(*png.texture, 2, 12), {0, 0, 0}));
    EXPECT_TRUE(test::near(test::rgbAt(*png.texture, 22, 2), {0, 0, 0}));
}

TEST_F(PlayersTest, SimCaptureIntoAMissingFolderFailsTheLine) {
    std::ofstream(dir_ / "bad.scenario") << "capture nowhere/shot.png\n";
    // A crash would also give a status other than 0, so the message is checked as well.
    EXPECT_NE(run(std::string(VESTRO_BINARY_DIR) + "/app/sim/vestro-sim " + (dir_ / "bad.scenario").string()),
              0);
    EXPECT_NE(output_.find("could not write the capture"), std::string::npos) << output_;
}

TEST_F(PlayersTest, PlayerRendersHeadlessAtTheGivenSize) {
    const std::string player = std::string(VESTRO_BINARY_DIR) + "/app/player/vestro";
    const std::string settings = std::string(VESTRO_SOURCE_DIR) + "/app/settings/vestro.example.toml";
    // Put in front of the command, these assignments hold for that one process and leave the
    // test's own environment alone.
    const std::string env = "VESTRO_ACCESS_KEY=test VESTRO_LOCATION_KEY=test ";
    ASSERT_EQ(run(env + player + " --headless --size 540x960 --frames 5 --settings " + settings +
                  " --persistent " + (dir_ / "persistent").string()),
              0)
        << output_;
    EXPECT_NE(output_.find("rendering headless at 540x960"), std::string::npos) << output_;
    EXPECT_NE(output_.find("stopped after 5 frames"), std::string::npos) << output_;

    // A window without a display falls back to SDL's offscreen driver; events are pumped, sound is
    // played through whatever audio driver there is.
    ASSERT_EQ(run("env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy " + env + player +
                  " --window --size 270x480 --frames 3 --settings " + settings + " --persistent " +
                  (dir_ / "persistent").string()),
              0)
        << output_;
    EXPECT_NE(output_.find("rendering in a window at 270x480"), std::string::npos) << output_;
    EXPECT_NE(output_.find("stopped after 3 frames"), std::string::npos) << output_;

    // Neither keys nor settings are given on this command, yet the complaint must be about the two
    // options, with status 2.
    EXPECT_EQ(run(player + " --headless --window"), 2);
    EXPECT_NE(output_.find("exclude each other"), std::string::npos) << output_;
}

} // namespace
} // namespace engine
