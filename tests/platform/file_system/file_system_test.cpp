/*
 * Exercises the FileSystem functions on real files. Each test works in its own scratch folder,
 * prepares files there, calls FileSystem and then checks both the result and what is left on disk.
 * Results test as true on success, are dereferenced for their value and carry an error text on
 * failure, so a test asserts success before it reads the value. The halfway-write test also
 * changes process-wide limits and must put them back before its first assertion.
 */
#include "platform/file_system.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using engine::Bytes;
using engine::FileSystem;
namespace fs = std::filesystem;

/// The test's folder; `tmp / name` is a string there, which is what FileSystem takes.
struct Scratch : vestro::testing::TempFolder {
    Scratch() : TempFolder("fs") {}
    // The name may contain subfolders, as in "sub/e.jpg". This only forms the path; the folders
    // must already exist before a file can be written there.
    std::string operator/(const std::string& name) const { return (path() / name).string(); }
};

// Lists one level, files and folders alike, hidden ones included, so a leftover temporary file
// would show up in the comparisons.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

class FileSystemTest : public ::testing::Test {
  protected:
    // googletest builds a new fixture object for each test, so each starts with its own folder.
    Scratch tmp;
};

TEST_F(FileSystemTest, BytesAndTextComeBackExactly) {
    Bytes big(1 << 20);
    // A fixed seed makes the noise the same on each run; the cast below keeps the low eight bits
    // of each number.
    std::mt19937 rng(7);
    for (auto& b : big)
        b = static_cast<std::uint8_t>(rng());
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"with zero bytes", {0, 1, 0, 255, 0}},
        {"one MiB of noise", big},
    };
    for (auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // The cases share one path, so the later ones also replace what the earlier ones wrote.
        auto path = tmp / "data.bin";
        ASSERT_TRUE(FileSystem::writeBytes(path, bytes));
        auto read = FileSystem::readBytes(path);
        ASSERT_TRUE(read) << read.error;
        EXPECT_EQ(*read, bytes);
    }
    // Text with a line break and multi-byte UTF-8 must come back without any conversion.
    std::string text = "f1t$#$f22t$#$\nالعربية";
    ASSERT_TRUE(FileSystem::writeText(tmp / "loved1.txt", text));
    EXPECT_EQ(*FileSystem::readText(tmp / "loved1.txt"), text);
}

TEST_F(FileSystemTest, ReadTextDropsAByteOrderMarkButReadBytesKeepsIt) {
    ASSERT_TRUE(FileSystem::writeText(tmp / "ui.json", "\xEF\xBB\xBF{\"a\":1}"));
    EXPECT_EQ(*FileSystem::readText(tmp / "ui.json"), "{\"a\":1}");
    // Three bytes of mark plus the seven of {"a":1} make 10, so the mark really is on disk and
    // only readText drops it.
    EXPECT_EQ(FileSystem::readBytes(tmp / "ui.json")->size(), 10u);
}

TEST_F(FileSystemTest, ReplacingAFileLeavesOnlyTheNewContentAndKeepsItsPermissions) {
    auto path = tmp / "key";
    ASSERT_TRUE(FileSystem::writeText(path, "old"));
    // Sets owner-only access, which a newly created file does not normally get, so a replacement
    // that lost the old permissions would be noticed.
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    ASSERT_TRUE(FileSystem::writeText(path, "new"));
    EXPECT_EQ(*FileSystem::readText(path), "new");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"key"});
}

TEST_F(FileSystemTest, AWriteThatFailsHalfwayKeepsTheOldFileAndNoTemporary) {
    auto path = tmp / "cache.txt";
    ASSERT_TRUE(FileSystem::writeText(path, "complete old content"));

    // A file-size limit makes the kernel refuse the write part of the way through.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. When it is ignored,
    // the write fails with an error that writeBytes can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards. At 4096 bytes, the 1 MiB write below cannot finish.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    auto status = FileSystem::writeBytes(path, Bytes(1 << 20, 'x'));
    // Restored before any check, because a failing ASSERT leaves the test at once and the limit
    // would then hit later writes of the whole process.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_FALSE(status);
    EXPECT_NE(status.error.find(path), std::string::npos) << status.error;
    // The old content survives only if the new bytes were not written straight into the existing
    // file.
    EXPECT_EQ(*FileSystem::readText(path), "complete old content");
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"cache.txt"});
}

TEST_F(FileSystemTest, FailuresAreValuesThatNameThePath) {
    fs::create_directories(tmp.path() / "folder" / "inner");
    std::ofstream(tmp / "file.txt") << "content";
    struct Case {
        const char* name;
        std::string path; // must appear in the error
        // Runs the failing call and returns its error text.
        std::function<std::string()> run;
    };
    // The cases run one after another on the same folder, so each relies on the earlier ones
    // having changed nothing.
    const Case cases[] = {
        {"write into a missing folder", tmp / "missing/out.txt",
         [&] { return FileSystem::writeText(tmp / "missing/out.txt", "x").error; }},
        {"write onto a folder", tmp / "folder",
         [&] { return FileSystem::writeText(tmp / "folder", "x").error; }},
        {"read a missing file", tmp / "nope.txt",
         [&] { return FileSystem::readText(tmp / "nope.txt").error; }},
        {"read a folder", tmp / "folder", [&] { return FileSystem::readBytes(tmp / "folder").error; }},
        {"delete a file as a folder", tmp / "file.txt",
         [&] { return FileSystem::deleteFolder(tmp / "file.txt").error; }},
        {"delete a folder as a file", tmp / "folder",
         [&] { return FileSystem::deleteFile(tmp / "folder").error; }},
        {"create a folder where a file is", tmp / "file.txt",
         [&] { return FileSystem::createFolder(tmp / "file.txt").error; }},
        {"create a folder below a file", tmp / "file.txt/sub",
         [&] { return FileSystem::createFolder(tmp / "file.txt/sub").error; }},
        {"list a missing folder", tmp / "nope", [&] { return FileSystem::listFiles(tmp / "nope").error; }},
        {"list a file", tmp / "file.txt", [&] { return FileSystem::listFiles(tmp / "file.txt").error; }},
        {"copy a missing file", tmp / "nope.txt",
         [&] { return FileSystem::copyFile(tmp / "nope.txt", tmp / "copy.txt").error; }},
        {"copy onto a folder", tmp / "folder",
         [&] { return FileSystem::copyFile(tmp / "file.txt", tmp / "folder").error; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error = c.run();
        // The quotes are part of the match, so the full path must be named. For "file.txt/sub", an
        // error that names only the parent "file.txt" does not pass.
        EXPECT_NE(error.find("\"" + c.path + "\""), std::string::npos) << error;
    }
    // Nothing was changed by the failed calls.
    EXPECT_EQ(namesIn(tmp.path()), (std::vector<std::string>{"file.txt", "folder"}));
    // The inner folder must survive, which shows that deleteFile did not empty the folder before
    // refusing it.
    EXPECT_EQ(namesIn(tmp.path() / "folder"), std::vector<std::string>{"inner"});
    EXPECT_EQ(*FileSystem::readText(tmp / "file.txt"), "content");
}

TEST_F(FileSystemTest, FoldersAreCreatedWithParentsAndDeletedWithEverythingInThem) {
    // None of these three levels exists yet, so a single call has to create them all.
    auto deep = tmp / "Trackset/VestroPlus/deep";
    ASSERT_TRUE(FileSystem::createFolder(deep));
    EXPECT_TRUE(FileSystem::createFolder(deep)) << "an existing folder is success";
    ASSERT_TRUE(FileSystem::writeText(deep + "/a.txt", "a"));
    // A file beside the nested folder, so the later delete has to remove both files and
    // subfolders.
    ASSERT_TRUE(FileSystem::writeText(tmp / "Trackset/VestroPlus.dat", "d"));

    EXPECT_TRUE(FileSystem::exists(deep));
    EXPECT_TRUE(FileSystem::folderExists(deep));
    // exists is true for either kind, while fileExists and folderExists each reject the other
    // kind.
    EXPECT_FALSE(FileSystem::fileExists(deep));
    EXPECT_TRUE(FileSystem::fileExists(deep + "/a.txt"));
    EXPECT_FALSE(FileSystem::folderExists(deep + "/a.txt"));
    EXPECT_FALSE(FileSystem::exists(tmp / "absent"));
    EXPECT_FALSE(FileSystem::exists(""));

    ASSERT_TRUE(FileSystem::deleteFolder(tmp / "Trackset"));
    EXPECT_FALSE(FileSystem::exists(tmp / "Trackset"));
    EXPECT_TRUE(FileSystem::deleteFolder(tmp / "Trackset")) << "a missing folder is success";
    EXPECT_TRUE(FileSystem::deleteFile(tmp / "absent.txt")) << "a missing file is success";
}

TEST_F(FileSystemTest, DeleteFileRemovesOnlyThatFile) {
    // The dollar sign must be taken literally as part of the name.
    ASSERT_TRUE(FileSystem::writeText(tmp / "vestro$20210315081245000z", "bundle"));
    ASSERT_TRUE(FileSystem::writeText(tmp / "other", "kept"));
    ASSERT_TRUE(FileSystem::deleteFile(tmp / "vestro$20210315081245000z"));
    EXPECT_EQ(namesIn(tmp.path()), std::vector<std::string>{"other"});
}

TEST_F(FileSystemTest, ListingMatchesNamesByPatternInNameOrder) {
    // Written out of order, so the sorted results below cannot come from the order of creation.
    for (auto name : {"b.jpg", "a.jpg", "c.JPG", "note.txt", "ab.jpg", ".hidden.jpg"})
        ASSERT_TRUE(FileSystem::writeText(tmp / name, name));
    // A folder whose name fits "*.jpg": listFiles must leave it out and listFolders must return
    // it.
    fs::create_directories(tmp.path() / "d.jpg");
    fs::create_directories(tmp.path() / "sub");
    ASSERT_TRUE(FileSystem::writeText(tmp / "sub/e.jpg", "not listed: below the folder"));

    // Listings return full paths, so this puts the scratch folder before each expected name. It
    // takes the names by value because it rewrites them.
    auto in = [&](std::vector<std::string> names) {
        for (auto& n : names)
            n = tmp / n;
        return names;
    };
    // The star also matches a leading dot, and case counts, so "*.jpg" leaves out c.JPG. The
    // question mark and the bracket each stand for one character, so ab.jpg fits neither. Names
    // sort by byte, which puts a.jpg before ab.jpg. A pattern without matches gives success with
    // an empty list.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"*.jpg", in({".hidden.jpg", "a.jpg", "ab.jpg", "b.jpg"})},
        {"?.jpg", in({"a.jpg", "b.jpg"})},
        {"[ab].jpg", in({"a.jpg", "b.jpg"})},
        {"*", in({".hidden.jpg", "a.jpg", "ab.jpg", "b.jpg", "c.JPG", "note.txt"})},
        {"*.png", {}},
    };
    for (auto& [pattern, expected] : cases) {
        SCOPED_TRACE(pattern);
        auto listed = FileSystem::listFiles(tmp.path().string(), pattern);
        ASSERT_TRUE(listed) << listed.error;
        EXPECT_EQ(*listed, expected);
    }
    EXPECT_EQ(*FileSystem::listFolders(tmp.path().string()), in({"d.jpg", "sub"}));
    EXPECT_EQ(*FileSystem::listFolders(tmp.path().string(), "*.jpg"), in({"d.jpg"}));
}

TEST_F(FileSystemTest, CopyReplacesTheTargetWithTheSourceBytes) {
    ASSERT_TRUE(FileSystem::writeText(tmp / "VestroPlus.dat", "dataset"));
    // Longer than the new content on purpose: if the copy did not cut the old file, "dataset"
    // would be followed by "nd longer content".
    ASSERT_TRUE(FileSystem::writeText(tmp / "copy.dat", "older and longer content"));
    ASSERT_TRUE(FileSystem::copyFile(tmp / "VestroPlus.dat", tmp / "copy.dat"));
    EXPECT_EQ(*FileSystem::readText(tmp / "copy.dat"), "dataset");
    EXPECT_EQ(*FileSystem::readText(tmp / "VestroPlus.dat"), "dataset");
    // Capital letters sort before small ones here, so VestroPlus.dat comes first.
    EXPECT_EQ(namesIn(tmp.path()), (std::vector<std::string>{"VestroPlus.dat", "copy.dat"}));
}

} // namespace
