// Names mapped onto files, and the object metadata of the bundle store.

#include "server/path_guard.h"
#include "server/storage.h"

#include "tests/support/backend_process.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace backend {
namespace {

// Dots are refused by where they stand: a part that starts with one fails (".hidden",
// "a/.git/config"), while dots inside or at the end of a name pass ("a..b", "a.").
TEST(PathGuard, OnlyPlainRelativeNamesAreSafe) {
    for (const char* good : {"a.jpg", "sub/a.jpg", "a..b", "a.", "x/y/z"})
        EXPECT_TRUE(isSafeRelativePath(good)) << good;
    // The last name is built with an explicit length of 3, since a plain literal would end at the
    // zero byte and arrive as the harmless "a".
    for (const std::string& bad :
         std::vector<std::string>{"", "/etc/passwd", "..", "../a", "a/../b", "a/..", ".", "./a", "a//b", "a/",
                                  ".hidden", "a/.git/config", "a\\b", std::string("a\0b", 3)})
        EXPECT_FALSE(isSafeRelativePath(bad)) << bad;
}

TEST(PathGuard, LinksMustStayInsideTheFolder) {
    test::TempDir root, outside;
    root.write("pictures/in.jpg", "in");
    outside.write("out.jpg", "out");
    // Both links have plain names inside the folder, so the name check cannot tell them apart;
    // only following them shows that out.jpg leads outside.
    std::filesystem::create_symlink(outside.path() / "out.jpg", root.path() / "pictures/out.jpg");
    std::filesystem::create_symlink(root.path() / "pictures/in.jpg", root.path() / "pictures/alias.jpg");
    auto pictures = root.path() / "pictures";
    EXPECT_TRUE(resolveInside(pictures, "in.jpg"));
    EXPECT_TRUE(resolveInside(pictures, "alias.jpg"));
    // A closing slash on the folder must not upset the comparison of folder and target.
    EXPECT_TRUE(resolveInside(pictures.string() + "/", "in.jpg"));
    EXPECT_FALSE(resolveInside(pictures, "out.jpg"));
    // Refused although it would end up inside the folder again, because a ".." part is enough.
    EXPECT_FALSE(resolveInside(pictures, "../pictures/in.jpg"));
    EXPECT_EQ(readWholeFile(*resolveInside(pictures, "alias.jpg")), "in");
    // A folder gives no content, just as a missing file does.
    EXPECT_FALSE(readWholeFile(pictures));
    EXPECT_FALSE(readWholeFile(pictures / "missing.jpg"));
}

TEST(Storage, DescribesObjectsTheWayObjectStoresDo) {
    test::TempDir root;
    auto file = root.write("content/a", "hello\n");
    // 7000000 nanoseconds are 7 milliseconds, which must come out padded as ".007". The pair sets
    // the access time and then the modification time.
    timespec times[2] = {{1615795965, 7000000}, {1615795965, 7000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0);
    auto object = describeObject(root.path(), "content/a");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->key, "content/a");
    EXPECT_EQ(object->size, 6);
    // The ETag is the MD5 of the content in hex, and its double quotes are part of the value.
    EXPECT_EQ(object->etag, "\"b1946ac92492d2347c6235b4d2611184\"");
    EXPECT_EQ(formatIso8601Millis(object->lastModified), "2021-03-15T08:12:45.007Z");
    EXPECT_FALSE(describeObject(root.path(), "content/missing"));
    EXPECT_FALSE(describeObject(root.path(), "content"));
    EXPECT_FALSE(describeObject(root.path(), "../content/a"));
    // A whole second still prints its three digits of milliseconds.
    EXPECT_EQ(formatIso8601Millis(std::chrono::system_clock::from_time_t(0)), "1970-01-01T00:00:00.000Z");
}

} // namespace
} // namespace backend
