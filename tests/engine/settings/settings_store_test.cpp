/*
 * Tests SettingsStore directly: typed values, removal, and what happens when the database cannot
 * be used. The persistence tests write through one store, let its scope end, then open a second
 * store on the same path, so what they read has come from the file. The failure tests expect the
 * store to go on working from memory, report isPersistent() as false and log a single line. Log
 * captures are created before the step that should fail, because that step writes the line.
 */
#include "engine/settings/settings_store.h"

#include "engine/core/log.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <variant>

namespace {

using engine::SettingsStore;
namespace fs = std::filesystem;

using vestro::testing::readFile;
using vestro::testing::TempFolder;

// Gives each test its own folder and database path. tmp must stay declared before db, since db's
// initializer calls tmp.path() and members are initialized in declaration order.
class SettingsStoreTest : public ::testing::Test {
  protected:
    TempFolder tmp{"settings"};
    std::string db = (tmp.path() / "data" / "prefs.db").string(); // the folder does not exist yet
};

using Stored = std::variant<std::string, int, float>;

// Picks the setter from the variant's active alternative, so one table can drive all three kinds.
void store(SettingsStore& s, const std::string& key, const Stored& v) {
    if (auto* t = std::get_if<std::string>(&v))
        s.setString(key, *t);
    else if (auto* i = std::get_if<int>(&v))
        s.setInt(key, *i);
    else
        s.setFloat(key, std::get<float>(v));
}

TEST_F(SettingsStoreTest, ValuesOfEveryKindComeBackAfterReopening) {
    // The strings with an embedded NUL are built with explicit lengths, 8 for "with", the NUL and
    // "nul", because a plain literal would be cut at the NUL. INT_MIN, INT_MAX and 1e-30f would
    // expose narrowing or rounding through text.
    const std::pair<std::string, Stored> cases[] = {
        {"version", std::string("v.2.1.3.2.II_15032021")},
        {"empty", std::string("")},
        {"language", std::string("العربية \"quoted\"\nsecond line")},
        {"", std::string("the empty key is a key too")},
        {std::string("with\0nul", 8), std::string("a\0b", 3)},
        {"muncul", 1},
        {"min", INT_MIN},
        {"max", INT_MAX},
        {"zero", 0},
        {"ratio", 0.1f},
        {"negative", -1234.5f},
        {"tiny", 1e-30f},
    };
    {
        // The inner scope ends this store before the next one opens the same file.
        SettingsStore s(db);
        ASSERT_TRUE(s.isPersistent());
        for (auto& [key, value] : cases)
            store(s, key, value);
    }
    SettingsStore s(db);
    ASSERT_TRUE(s.isPersistent());
    for (auto& [key, value] : cases) {
        SCOPED_TRACE("key \"" + key + "\"");
        EXPECT_TRUE(s.has(key));
        // The fallbacks "fallback", 99 and 99.0f equal none of the stored values, so a lost key
        // cannot pass as a match.
        if (auto* t = std::get_if<std::string>(&value))
            EXPECT_EQ(s.getString(key, "fallback"), *t);
        else if (auto* i = std::get_if<int>(&value))
            EXPECT_EQ(s.getInt(key, 99), *i);
        else
            EXPECT_EQ(s.getFloat(key, 99.0f), std::get<float>(value));
    }
}

TEST_F(SettingsStoreTest, AbsentKeysAndOtherKindsGiveTheGettersDefault) {
    SettingsStore s(db);
    s.setInt("asInt", 42);
    s.setFloat("asFloat", 1.5f);
    s.setString("asString", "42");

    // Each key read through the two getters of the other kinds, and an absent key through all three.
    EXPECT_EQ(s.getString("asInt"), "");
    EXPECT_EQ(s.getString("asInt", "x"), "x");
    EXPECT_EQ(s.getFloat("asInt"), 0.0f);
    EXPECT_EQ(s.getInt("asFloat"), 0);
    EXPECT_EQ(s.getString("asFloat", "x"), "x");
    // The text "42" is not parsed into a number: a getter of another kind gives its default.
    EXPECT_EQ(s.getInt("asString"), 0);
    EXPECT_EQ(s.getFloat("asString", 2.5f), 2.5f);
    EXPECT_EQ(s.getString("absent"), "");
    EXPECT_EQ(s.getInt("absent"), 0);
    EXPECT_EQ(s.getFloat("absent"), 0.0f);
    EXPECT_EQ(s.getInt("absent", -7), -7);
    EXPECT_FALSE(s.has("absent"));
    EXPECT_TRUE(s.has("asInt"));
}

TEST_F(SettingsStoreTest, SettingAnotherKindReplacesTheValue) {
    {
        SettingsStore s(db);
        s.setInt("generation", 5);
        s.setString("generation", "20210315081245000z");
    }
    SettingsStore s(db);
    EXPECT_EQ(s.getString("generation"), "20210315081245000z");
    // A key holds one value of one kind. If the int 5 had stayed beside the string, this would
    // return 5 instead of -1.
    EXPECT_EQ(s.getInt("generation", -1), -1);
}

TEST_F(SettingsStoreTest, RemoveAndRemoveAllReachTheFile) {
    {
        SettingsStore s(db);
        s.setString("version", "a");
        s.setInt("starts", 1);
        s.setInt("scoreNFL", 120);
        s.remove("starts");
        // Removing a key that was never set must do nothing, and must not disturb the others.
        s.remove("never-set");
    }
    {
        SettingsStore s(db);
        EXPECT_TRUE(s.has("version"));
        EXPECT_FALSE(s.has("starts"));
        EXPECT_EQ(s.getInt("scoreNFL"), 120);
        s.removeAll();
        EXPECT_FALSE(s.has("version"));
        // Writing after the wipe shows that the store is still usable and that removeAll does not
        // also swallow later writes.
        s.setString("version", "kept after the wipe");
    }
    SettingsStore s(db);
    EXPECT_FALSE(s.has("scoreNFL"));
    EXPECT_EQ(s.getString("version"), "kept after the wipe");
}

TEST(SettingsStoreMemory, AnEmptyPathIsMemoryOnlyAndSaysSo) {
    engine::LogCapture log;
    // Braces are needed: with parentheses, this line would declare a function instead of a store.
    SettingsStore s{std::string()};
    EXPECT_FALSE(s.isPersistent());
    EXPECT_TRUE(log.hasLine("Stored settings: no database path given; settings are kept in memory only"));
    s.setInt("starts", 1);
    EXPECT_EQ(s.getInt("starts"), 1);
}

TEST_F(SettingsStoreTest, UnusableDatabaseFileFallsBackToMemory) {
    struct Case {
        const char* name;
        std::function<std::string(const fs::path&)> prepare; // returns the database path
    };
    const Case cases[] = {
        {"not a database",
         [](const fs::path& dir) {
             auto p = dir / "prefs.db";
             std::ofstream(p) << std::string(8192, 'x');
             return p.string();
         }},
        {"folder is a regular file",
         [](const fs::path& dir) {
             std::ofstream(dir / "blocker") << "file";
             return (dir / "blocker" / "prefs.db").string();
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so the blocker or bad file of one cannot affect the
        // other.
        TempFolder dir("settings");
        std::string path = c.prepare(dir.path());
        std::string before = readFile(path);

        // The message comes from the constructor, so the capture has to exist before the store.
        engine::LogCapture log;
        SettingsStore s(path);
        EXPECT_FALSE(s.isPersistent());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(path), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find("in memory"), std::string::npos) << log.lines()[0];

        s.setString("language", "english");
        s.setInt("starts", 1);
        EXPECT_EQ(s.getString("language"), "english");
        EXPECT_EQ(s.getInt("starts"), 1);
        EXPECT_EQ(log.lines().size(), 1u) << "one line for the fault, not one per write";
        EXPECT_EQ(readFile(path), before) << "the unusable file must be left as it was";
    }
}

TEST_F(SettingsStoreTest, AWriteTheDiskRefusesIsKeptInMemory) {
    SettingsStore s(db);
    ASSERT_TRUE(s.isPersistent());
    s.setString("version", "on disk");

    // A file-size limit makes SQLite's write to its log fail, as a full disk would.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignoring it turns that
    // into a failed write, which the store can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, to 64 KiB, so it can be raised again afterwards. The 1 MiB
    // value below cannot fit under it.
    small.rlim_cur = 64 * 1024;
    engine::LogCapture log;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    s.setString("big", std::string(1 << 20, 'b'));
    // The limit applies to the whole process, so it is lifted before the checks, which may return
    // early or write output of their own.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(s.isPersistent());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("cannot write \"big\" to " + db), std::string::npos) << log.lines()[0];
    EXPECT_EQ(s.getString("big").size(), 1u << 20);
    s.setInt("starts", 1);
    EXPECT_EQ(s.getInt("starts"), 1);
    // A value committed before the failure must still be readable after the switch to memory.
    EXPECT_EQ(s.getString("version"), "on disk");
}

} // namespace
