// The language files' records and the text resources they are read from.

#include "localization/pentlang_data.h"
#include "localization/text_resources.h"
#include "localization_world.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

// Unknown fields such as "version" and "note" are skipped. Names and keys match by exact case, and
// the first match wins at both levels: "scan" gives "Scan" and not "second", and the later "ui"
// list is never reached by name, though it is still listed.
TEST(PentlangData, ListsAndEntriesKeepFileOrderAndFirstMatchWins) {
    auto file = engine::readJson<PentlangDataJSON>(R"({"version": 3, "data": [
        {"item_name": "menu", "items": [{"key": "a", "value": "menu a"}]},
        {"item_name": "ui", "note": "ignored", "items": [
            {"key": "scan", "value": "Scan"}, {"key": "Scan", "value": "capital"}, {"key": "scan", "value": "second"}]},
        {"item_name": "ui", "items": [{"key": "scan", "value": "other list"}]}]})");
    ASSERT_TRUE(file) << file.error;
    EXPECT_EQ(file.value.GetItemList(), (std::vector<std::string>{"menu", "ui", "ui"}));
    const PentlangItemList* ui = file.value.GetItem("ui");
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->GetKeyList(), (std::vector<std::string>{"scan", "Scan", "scan"}));
    EXPECT_EQ(ui->GetValue("scan"), "Scan");
    EXPECT_EQ(ui->GetValue("Scan"), "capital");
    EXPECT_EQ(ui->GetValue("SCAN"), std::nullopt);
    EXPECT_EQ(file.value.GetItem("UI"), nullptr);
}

// The expected place counts from zero, so "data[0].items[0].key" is the key of the first entry in
// the first list. The last case stops inside the array and is therefore a syntax error, with no
// place to name.
TEST(PentlangData, WrongKindsAreErrorsNamingThePlace) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"data": {"item_name": "ui"}})", "data"},
        {R"({"data": [{"item_name": "ui", "items": [{"key": 7, "value": "x"}]}]})", "data[0].items[0].key"},
        {R"({"data": [{"item_name": "ui", "items": "none"}]})", "data[0].items"},
        {R"({"data": [)", "malformed JSON"},
    };
    for (const auto& [text, place] : cases) {
        auto file = engine::readJson<PentlangDataJSON>(text);
        EXPECT_FALSE(file) << text;
        EXPECT_NE(file.error.find(place), std::string::npos) << file.error;
    }
}

TEST(TextResources, ReadByNameFromThePackageResourcesOnly) {
    // Must stay alive during the test: load() is given only a name, and the files it finds are in
    // this world's data folder.
    l10n_test::LocalizationWorld world;
    world.writeLanguage("english", "{\"data\": []}");
    auto found = TextResources::load("InfoData/vestro_english_ui");
    ASSERT_TRUE(found) << found.error;
    EXPECT_EQ(found.text, "{\"data\": []}");

    auto missing = TextResources::load("InfoData/vestro_klingon_ui");
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("InfoData/vestro_klingon_ui"), std::string::npos) << missing.error;

    // A name made from a stored setting must not reach outside the package's resources.
    std::ofstream(world.dir() / "data" / "outside.json") << "{}";
    // The first two names both lead to data/outside.json, which was just created, so their refusal
    // cannot be put down to a missing file. The others are an absolute path and an empty name.
    for (const char* name : {"../outside", "InfoData/../../outside", "/etc/hostname", ""}) {
        auto refused = TextResources::load(name);
        EXPECT_FALSE(refused) << name;
        EXPECT_TRUE(refused.text.empty()) << name;
    }
}

} // namespace
