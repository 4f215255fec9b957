// The version reset on creation, on a real settings database and cache folder.

#include "hub_world.h"

#include "engine/core/log.h"
#include "hub/maindata.h"

#include <gtest/gtest.h>

#include <fstream>

namespace fs = std::filesystem;
using hub_test::HubWorld;

namespace {

// Goes by position: the hub's component must stay the first one of the first object in the shared
// scene, or the version lands elsewhere.
engine::Json sceneWithVersion(const std::string& version) {
    auto scene = hub_test::mainSceneJson();
    scene["objects"][0]["components"][0]["version"] = version;
    return scene;
}

// One file at the top and one two folders down, so that only a wipe of the whole tree leaves the
// cache empty.
void fillCache(const fs::path& cache) {
    fs::create_directories(cache / "Product" / "12");
    std::ofstream(cache / "loved1.txt") << "ftf12t$#$";
    std::ofstream(cache / "Product" / "12" / "a.jpg") << "jpeg";
}

// Stored and configured version are compared as text, and a missing one counts as empty. If they
// differ, settings and cache are wiped, but the stored version is written back and the hub takes
// it over: with "1.0" stored and "2.0" configured, both hold "1.0" afterwards.
TEST(MaindataVersionReset, ChangedVersionWipesSettingsAndCache) {
    struct Case {
        const char* what;
        const char* stored; ///< nullptr: never stored
        const char* configured;
        bool resets;
    };
    const Case cases[] = {
        {"no version stored yet", nullptr, "2.0", true},
        {"an empty version stored", "", "2.0", true},
        {"an older version stored", "1.0", "2.0", true},
        {"the same version", "2.0", "2.0", false},
        {"both empty", "", "", false},
    };
    for (const auto& c : cases) {
        HubWorld world;
        const fs::path cache = fs::path(world.rt().app().persistentDataPath) / "Resources";
        fillCache(cache);
        auto& s = world.settings();
        // A null pointer leaves the key out entirely, which differs from storing an empty text.
        if (c.stored) s.setString("version", c.stored);
        s.setString("language", "ar");
        s.setInt("muncul", 1);
        world.restart(); // read back from the database file, as a new start would

        world.load(sceneWithVersion(c.configured));
        auto* hub = world.rt().find("MainData")->getComponent<maindata>();
        const std::string stored = c.stored ? c.stored : "";
        EXPECT_EQ(world.settings().has("language"), !c.resets) << c.what;
        EXPECT_EQ(world.settings().has("muncul"), !c.resets) << c.what;
        EXPECT_EQ(world.settings().getString("version"), stored) << c.what;
        if (c.resets) {
            EXPECT_TRUE(world.settings().has("version")) << c.what << ": written back";
        }
        EXPECT_EQ(hub->version, c.resets ? stored : std::string(c.configured)) << c.what;
        // The folder itself must still be there after a wipe, since later files are written into
        // it.
        EXPECT_TRUE(fs::is_directory(cache)) << c.what;
        EXPECT_EQ(fs::exists(cache / "loved1.txt"), !c.resets) << c.what;
        EXPECT_EQ(fs::is_empty(cache), c.resets) << c.what;
    }
}

// The reset leaves the old version stored, so it would run again on every start until something
// stores the new one. "muncul" is set after the first reset and would be lost in a second.
TEST(MaindataVersionReset, TheResetRunsOnceUntilTheStoredVersionChangesAgain) {
    HubWorld world;
    world.settings().setString("version", "1.0");
    world.load(sceneWithVersion("2.0"));
    // The version label stores its text on each start; here by hand.
    world.settings().setString("version", "2.0");
    world.settings().setInt("muncul", 1);
    world.restart();
    world.load(sceneWithVersion("2.0"));
    EXPECT_EQ(world.settings().getInt("muncul"), 1);
}

// On this platform the cache lies inside the package's own StreamingAssets folder, so wiping it
// would delete shipped files. The settings are still cleared.
TEST(MaindataVersionReset, DesktopKeepsTheFolderItSharesWithThePackage) {
    HubWorld world(engine::Platform::Other);
    const fs::path shared = fs::path(world.rt().app().dataPath) / "StreamingAssets" / "Resources";
    fs::create_directories(shared);
    std::ofstream(shared / "CategoriesIDb1.txt") << "1$#$Shirts$^$";
    world.settings().setString("language", "ar");
    engine::LogCapture log;
    world.load(sceneWithVersion("2.0"));
    EXPECT_FALSE(world.settings().has("language"));
    EXPECT_TRUE(fs::exists(shared / "CategoriesIDb1.txt"));
    EXPECT_TRUE(log.contains("holds the packaged resources too and is kept"));
}

} // namespace
