/*
 * Checks the static Settings calls as a route to whichever SettingsStore is current. One test runs
 * with no store, where reads give defaults and writes only log; the other installs a store,
 * compares what both sides see, then destroys it.
 */
#include "engine/settings/settings.h"

#include "engine/core/log.h"
#include "engine/settings/settings_store.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using engine::Settings;
using engine::SettingsStore;

TEST(SettingsFacade, WithoutAStoreReadsGiveDefaultsAndWritesAreRefusedAloud) {
    // The current store is shared by the whole process, so it is cleared first.
    SettingsStore::setCurrent(nullptr);
    engine::LogCapture log;
    Settings::setString("language", "english");
    Settings::setInt("muncul", 1);
    EXPECT_EQ(Settings::getString("language", "fallback"), "fallback");
    EXPECT_EQ(Settings::getInt("muncul"), 0);
    EXPECT_EQ(Settings::getFloat("volume", 0.5f), 0.5f);
    EXPECT_FALSE(Settings::has("language"));
    EXPECT_TRUE(log.hasLine("Stored settings: no settings store is open; cannot set \"language\""));
    EXPECT_TRUE(log.hasLine("Stored settings: no settings store is open; cannot set \"muncul\""));
}

TEST(SettingsFacade, CallsReachTheCurrentStoreUntilItIsDestroyed) {
    auto store = std::make_unique<SettingsStore>();
    SettingsStore::setCurrent(store.get());
    Settings::setString("version", "v1");
    Settings::setInt("starts", 1);
    Settings::setFloat("volume", 0.75f);
    EXPECT_EQ(store->getString("version"), "v1");
    EXPECT_EQ(Settings::getInt("starts"), 1);
    EXPECT_EQ(Settings::getFloat("volume"), 0.75f);
    Settings::remove("starts");
    EXPECT_FALSE(store->has("starts"));
    Settings::removeAll();
    EXPECT_FALSE(Settings::has("version"));

    // The store must unregister itself on destruction, or later Settings calls would go through a
    // dangling pointer.
    store.reset();
    EXPECT_EQ(SettingsStore::current(), nullptr);
}

} // namespace
