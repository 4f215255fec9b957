/*
 * Checks the temporary folder's life from unique creation to removal, and the whole-file helpers
 * on binary, empty, missing and impossible files. The file tests work inside a TempFolder, so they
 * leave nothing behind.
 */
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using vestro::testing::readFile;
using vestro::testing::TempFolder;
using vestro::testing::writeFile;

TEST(TempFolder, EachObjectHasItsOwnEmptyFolderNamedAfterThePrefix) {
    // The same prefix twice: only the random suffix can tell the folders apart.
    TempFolder a("hub"), b("hub");
    EXPECT_NE(a.path(), b.path());
    for (const auto* t : {&a, &b}) {
        EXPECT_TRUE(fs::is_directory(t->path()));
        EXPECT_TRUE(fs::is_empty(t->path()));
        EXPECT_EQ(t->path().parent_path(), fs::temp_directory_path());
        EXPECT_EQ(t->path().filename().string().rfind("vestro-hub-", 0), 0u) << t->path();
    }
    // Joining builds a path only; the next check shows that no folder appeared.
    EXPECT_EQ(a / "x" / "y.txt", a.path() / "x" / "y.txt");
    EXPECT_FALSE(fs::exists(a / "x"));
}

// The slash becomes an underscore, so the name starts "vestro-Suite_Param-" directly under the
// temp folder.
TEST(TempFolder, ASlashInThePrefixStaysInsideTheTempFolder) {
    TempFolder t("Suite/Param");
    EXPECT_EQ(t.path().parent_path(), fs::temp_directory_path());
}

TEST(TempFolder, DyingRemovesTheFolderWithEverythingInIt) {
    // Declared outside the block so that the path can be checked after the object is gone.
    fs::path kept;
    {
        TempFolder t("removal");
        kept = t.path();
        t.write("deep/er/file.bin", "bytes");
        fs::create_directories(t / "empty/sub");
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(TempFolder, DyingAfterTheFolderWasRemovedOrLockedDoesNotThrow) {
    EXPECT_NO_THROW({
        TempFolder t("gone");
        fs::remove_all(t.path());
    });
    fs::path locked;
    EXPECT_NO_THROW({
        TempFolder t("locked");
        locked = t.path();
        t.write("inner/file", "x");
        ::chmod((t / "inner").c_str(), 0500); // removing "file" fails unless running as root
    });
    // Unless run as root, the locked folder survives the destructor; it needs its write permission
    // back before it can be removed.
    if (fs::exists(locked)) {
        ::chmod((locked / "inner").c_str(), 0700);
        fs::remove_all(locked);
    }
}

TEST(Files, WriteMakesTheFoldersAndKeepsBinaryBytes) {
    TempFolder t("files");
    // The explicit length 7 keeps the bytes after the NUL, where a plain literal would stop at
    // "a".
    const std::string bytes("a\0b\r\nc\xff", 7);
    auto path = t.write("one/two/data.bin", bytes);
    EXPECT_EQ(path, t / "one/two/data.bin");
    EXPECT_EQ(fs::file_size(path), bytes.size());
    EXPECT_EQ(readFile(path), bytes);

    writeFile(path, "short");  // a second write replaces the whole file
    EXPECT_EQ(readFile(path), "short");
    writeFile(path, "");
    EXPECT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u);
}

TEST(Files, ReadingAMissingFileOrAFolderGivesNothing) {
    TempFolder t("files");
    EXPECT_EQ(readFile(t / "missing.txt"), "");
    // A folder fails differently from a missing file: it may open, but reading it fails.
    EXPECT_EQ(readFile(t.path()), "");
}

TEST(Files, WritingWhereNoFileCanBeThrows) {
    TempFolder t("files");
    fs::create_directories(t / "a-folder");
    EXPECT_THROW(writeFile(t / "a-folder", "x"), std::runtime_error);
    t.write("plain", "x");
    // Any exception will do, since this one may come from creating the parent folders rather than
    // from the stream.
    EXPECT_ANY_THROW(writeFile(t / "plain" / "below", "x"));  // a file where a folder should be
}
