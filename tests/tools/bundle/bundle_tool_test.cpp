// The vestro-bundle tool, run as content authors run it.

#include "engine/image/image_codec.h"
#include "tests/support/command_run.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

using ToolRun = vestro::testing::CommandRun;

// Nothing here quotes the arguments, so a path pasted into them has to be free of spaces.
ToolRun runTool(const std::string& arguments) {
    return vestro::testing::runCommand(std::string(VESTRO_BUNDLE_TOOL) + " " + arguments);
}

// The text goes unescaped between the brackets of the components array, so it must be valid JSON
// by itself: one object, or several separated by commas.
std::string withTemplate(const std::string& components) {
    return R"({"format": "vestro-bundle", "version": 1, "templates": [{"name": "Rocket", "components": [)" +
           components + "]}]}";
}

class BundleToolTest : public ::testing::Test {
  protected:
    /// A content folder holding this manifest and a small picture "pic.png".
    fs::path contentFolder(const std::string& manifest) {
        // The counter rises on every call, giving content1, content2 and so on, so the cases of
        // one test never find each other's files.
        const fs::path dir = tmp_.path() / ("content" + std::to_string(++folders_));
        fs::create_directories(dir);
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the tool reads it.
        std::ofstream(dir / "manifest.json") << manifest;
        engine::Texture2D picture(4, 4, engine::PixelFormat::RGB24);
        const auto png = engine::encodePng(picture);
        std::ofstream(dir / "pic.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        return dir;
    }
    // Googletest builds a new fixture for each test, so the folder and the counter both start
    // afresh.
    vestro::testing::TempFolder tmp_{"bundle-tool"};
    int folders_ = 0;
};

TEST_F(BundleToolTest, PacksOnlyWhatInspectWouldPass) {
    const fs::path out = tmp_.path() / "rocket.bundle";
    const ToolRun good = runTool(
        "pack " + contentFolder(withTemplate(R"({"type": "SpriteRenderer", "sprite": "pic.png"})")).string() +
        " -o " + out.string());
    ASSERT_EQ(good.exitCode, 0) << good.output;
    const ToolRun inspect = runTool("inspect " + out.string());
    EXPECT_EQ(inspect.exitCode, 0) << inspect.output;
    EXPECT_NE(inspect.output.find("Rocket  [SpriteRenderer]"), std::string::npos) << inspect.output;
    const auto goodSize = fs::file_size(out);

    // Each manifest is paired with a fragment of the message it must produce, from text that
    // doesn't parse to components that can't be packed.
    struct Case {
        std::string manifest;
        const char* message;
    } cases[] = {
        {"{ not json", "not valid JSON"},
        {R"({"format": "vestro-bundle", "version": 2, "templates": []})",
         "bundle version 2 is not supported"},
        {withTemplate(R"({"type": "SpriteRenderer", "sprite": "missing.png"})"), "missing.png"},
        {withTemplate(R"({"type": "SpriteRenderer", "sprite": "../../../../../../../etc/hostname"})"),
         "leaves the bundle"},
        {withTemplate(R"({"type": "GetTokenURL", "pathstring": "http://127.0.0.1:9/"})"),
         "component type 'GetTokenURL' is not content"},
        {withTemplate(R"({"type": "Nope"})"), "unknown component type 'Nope'"},
    };
    for (const Case& c : cases) {
        const fs::path dir = contentFolder(c.manifest);
        // The output is the good bundle from above, not a new path: a tool that opened its target
        // before validating would change the size compared below.
        const ToolRun run = runTool("pack " + dir.string() + " -o " + out.string());
        EXPECT_EQ(run.exitCode, 1) << c.manifest << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(dir.string()), std::string::npos)
            << "the fault names the folder: " << run.output;
        EXPECT_EQ(fs::file_size(out), goodSize) << "a refused pack leaves the bundle as it was";
    }
    std::vector<std::string> names;
    // The content folders sit beside the bundle but are directories, so this filter drops them,
    // and a leftover temporary file next to the bundle would show up as a second name.
    for (const auto& e : fs::directory_iterator(tmp_.path()))
        if (e.is_regular_file()) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"rocket.bundle"}) << "no temporaries are left";
}

} // namespace
