// Saving a body beside the frames: awaited until done, the file whole; a write that cannot happen
// says why and leaves nothing behind.

#include "engine/web/background_save.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

// Gives up after 5000 sleeps of 1 ms, so a save that never finishes fails its test after five
// seconds or a little more instead of hanging the run.
bool waitUntilDone(const engine::BackgroundSave& save) {
    for (int i = 0; i < 5000 && !save.isDone(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Asked again because the loop also ends when its count runs out, and the save may have
    // finished during the last sleep.
    return save.isDone();
}

TEST(BackgroundSave, WritesTheWholeFileOrSaysWhyNot) {
    vestro::testing::TempFolder folder("background-save");
    std::vector<std::uint8_t> bytes(3u << 20);
    // i * 7 alone would repeat after 256 bytes; i / 4093 shifts the pattern, so a block written
    // twice or in the wrong place shows. Byte 4093 is 28651 + 1, cut to 236.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + i / 4093);
    const auto target = folder.path() / "bundle$stamp";

    engine::BackgroundSave saving(target.string(), bytes);
    ASSERT_TRUE(waitUntilDone(saving));
    EXPECT_EQ(saving.error(), "");
    const std::string written = vestro::testing::readFile(target);
    EXPECT_EQ(written, std::string(bytes.begin(), bytes.end()));

    // The parent folder is never created, so the file cannot be opened; the error has to name the
    // full path.
    const auto missing = folder.path() / "no-such-folder" / "bundle";
    engine::BackgroundSave refused(missing.string(), bytes);
    ASSERT_TRUE(waitUntilDone(refused));
    EXPECT_NE(refused.error().find(missing.string()), std::string::npos) << refused.error();
    // The save must not create the missing folder to make the write succeed.
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
    // The one entry allowed is the first save's target; a leftover from either save would make the
    // count 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1)
        << "no temporary is left beside the saved file";
}

// Bytes made on the save's thread (a picture encoded, say) are written the same way; none, nothing.
TEST(BackgroundSave, WritesWhatItMakesOnItsThread) {
    vestro::testing::TempFolder folder("background-save");
    const auto mainThread = std::this_thread::get_id();
    // Filled in by the lambda through its reference capture, so it has to outlive the work and is
    // read after the wait.
    std::thread::id madeOn;
    const auto target = folder.path() / "picture.jpg";
    engine::BackgroundSave saving(target.string(), [&] {
        madeOn = std::this_thread::get_id();
        return std::vector<std::uint8_t>{'j', 'p', 'g'};
    });
    ASSERT_TRUE(waitUntilDone(saving));
    EXPECT_EQ(saving.error(), "");
    EXPECT_NE(madeOn, mainThread);
    EXPECT_EQ(vestro::testing::readFile(target), "jpg");

    // A maker that returns no bytes counts as a failed save: the error says so and no empty file
    // appears.
    const auto nothing = folder.path() / "nothing.jpg";
    engine::BackgroundSave empty(nothing.string(), [] { return std::vector<std::uint8_t>{}; });
    ASSERT_TRUE(waitUntilDone(empty));
    EXPECT_NE(empty.error().find("nothing to write"), std::string::npos) << empty.error();
    EXPECT_FALSE(std::filesystem::exists(nothing));
}

// The write goes on to its end when nobody waits for it any more.
TEST(BackgroundSave, AnAbandonedSaveStillCompletes) {
    vestro::testing::TempFolder folder("background-save");
    const auto target = folder.path() / "late";
    { engine::BackgroundSave abandoned(target.string(), std::vector<std::uint8_t>(1u << 20, 'x')); }
    // The handle is already gone, so there is no isDone() to ask; the file's appearance is the
    // sign to wait for.
    for (int i = 0; i < 5000 && !std::filesystem::exists(target); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(std::filesystem::exists(target));
    // Checked with no further wait once the name exists, so a file that showed up before its
    // 1048576 bytes were in it could fail here.
    EXPECT_EQ(std::filesystem::file_size(target), 1u << 20);
}

} // namespace
