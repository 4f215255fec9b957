// The language files shipped in the package, and the main scene's localised labels and language
// buttons that depend on them.

#include "localization/pentlang_data.h"
#include "platform/rtl_text.h"
#include "tests/support/files.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

namespace fs = std::filesystem;
// VESTRO_SOURCE_DIR must be set by the build as a string; the tests then read the data files in
// the source tree itself.
const fs::path appData = fs::path(VESTRO_SOURCE_DIR) / "app" / "data";
const char* const kLanguages[] = {"english", "arabic", "persian", "hebrew", "turki"};

using vestro::testing::readFile;

// Reads one language file and returns a copy of its first "ui" list, because the parsed file ends
// with this function. Failures are recorded with EXPECT, since ASSERT cannot be used in a function
// that returns a value; the caller then gets an empty list, which its own key checks report again
// under the language's name.
PentlangItemList uiList(const std::string& language) {
    auto file = engine::readJson<PentlangDataJSON>(
        readFile(appData / "Resources" / "InfoData" / ("vestro_" + language + "_ui.json")));
    EXPECT_TRUE(file) << language << ": " << file.error;
    const PentlangItemList* ui = file.value.GetItem("ui");
    EXPECT_NE(ui, nullptr) << language;
    return ui ? *ui : PentlangItemList{};
}

// Decodes UTF-8 into code points so that letters can be compared with Unicode ranges. The input
// must be well-formed, because the lead byte alone decides how many bytes are read. For example DB
// 8C is a two-byte sequence: 0xDB & 0x1F is 0x1B, shifted left by six it is 0x6C0, and with the
// low six bits of 8C it becomes 0x06CC.
std::u32string codePoints(const std::string& utf8) {
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        auto b = static_cast<unsigned char>(utf8[i]);
        int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t cp = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        for (int k = 1; k < n; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

// Both ends of the range count. One letter is enough, so a translation may also hold Latin names,
// digits or punctuation.
bool hasLetterIn(const std::string& text, char32_t first, char32_t last) {
    for (char32_t c : codePoints(text))
        if (c >= first && c <= last) return true;
    return false;
}

TEST(LanguageFiles, AllHaveTheSameKeysWithRealTranslations) {
    const PentlangItemList english = uiList("english");
    const auto keys = english.GetKeyList();
    ASSERT_FALSE(keys.empty());
    // The set drops repeats, so a smaller size means a duplicate key, whose later value a
    // first-match lookup would not reach.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size()) << "a key appears twice";
    const std::map<std::string, std::pair<char32_t, char32_t>> script = {
        {"arabic", {0x0600, 0x06FF}}, {"persian", {0x0600, 0x06FF}}, {"hebrew", {0x0590, 0x05FF}}};
    for (const char* language : kLanguages) {
        const PentlangItemList ui = uiList(language);
        // Compares whole lists, so a key that is missing, extra or in another place fails here.
        EXPECT_EQ(ui.GetKeyList(), keys) << language;
        for (const auto& item : ui.items) {
            EXPECT_FALSE(item.value.empty()) << language << " " << item.key;
            if (std::string(language) != "english") {
                EXPECT_NE(item.value, english.GetValue(item.key))
                    << language << " " << item.key << " is untranslated";
            }
            // English and turki have no entry in the map, so their values skip the script check.
            if (auto s = script.find(language); s != script.end()) {
                EXPECT_TRUE(hasLetterIn(item.value, s->second.first, s->second.second))
                    << language << " " << item.key;
            }
        }
    }
    // Persian is told from Arabic by its own letters (and so gets Extended Arabic-Indic digits).
    bool persianLetters = false;
    // The Arabic range above covers these letters too, so it cannot tell the two languages apart.
    // One of them anywhere in the file is enough. The temporary list stays alive during the loop
    // because the range is bound directly to its member.
    for (const auto& item : uiList("persian").items)
        for (char32_t c : codePoints(item.value))
            persianLetters |= c == 0x06CC || c == 0x06A9 || c == 0x06AF || c == 0x067E || c == 0x0686;
    EXPECT_TRUE(persianLetters);
}

// Walks the main scene file and its parts: every object with its path.
void walkScene(const std::function<void(const std::string& path, const nlohmann::json& object)>& visit) {
    const auto scene = nlohmann::json::parse(readFile(appData / "scenes" / "vestro.scene.json"));
    // Held in a std::function so that the lambda can call itself by name. An object is visited
    // before its children, and its path becomes their prefix: "Canvas" and then "popUpLang" give
    // "Canvas/popUpLang".
    std::function<void(const nlohmann::json&, const std::string&)> walk = [&](const nlohmann::json& o,
                                                                              const std::string& parent) {
        const std::string path = (parent.empty() ? "" : parent + "/") + o.value("name", "");
        visit(path, o);
        for (const auto& c : o.value("children", nlohmann::json::array()))
            walk(c, path);
    };
    // The main file must have "objects", since a const lookup has no fallback for a missing key;
    // "parts" and "children" may be absent.
    for (const auto& o : scene["objects"])
        walk(o, "");
    for (const auto& part : scene.value("parts", nlohmann::json::array())) {
        const auto doc = nlohmann::json::parse(readFile(appData / "scenes" / part.get<std::string>()));
        // A part's top-level object names the path it hangs under, so its own path comes out as if
        // it stood in the main file.
        for (const auto& o : doc.value("objects", nlohmann::json::array()))
            walk(o, o.value("parent", ""));
    }
}

TEST(LanguageFiles, CoverEveryLocalisedLabelOfTheMainScene) {
    std::vector<std::pair<std::string, std::string>> labels; // path, key
    walkScene([&](const std::string& path, const nlohmann::json& o) {
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "ReplaceUI") labels.emplace_back(path, c.value("key", ""));
    });
    // Without a minimum, a walk that found no labels would let the loop below pass with nothing
    // checked.
    ASSERT_GE(labels.size(), 8u) << "the pop-up, the welcome panel and the language button are localised";
    for (const char* language : kLanguages) {
        const PentlangItemList ui = uiList(language);
        for (const auto& [path, key] : labels)
            EXPECT_TRUE(ui.GetValue(key)) << language << ": " << path << " " << key;
    }
}

TEST(LanguageFiles, EachLanguageButtonHasItsFileAndShowsItsNameReadyForDisplay) {
    // Names in their own script, as a left-to-right renderer must draw them.
    engine::RtlConverter rtl;
    const std::map<std::string, std::string> shown = {{"english", "English"},
                                                      {"arabic", rtl.convert("العربية")},
                                                      {"persian", rtl.convert("فارسی")},
                                                      {"hebrew", rtl.convert("עברית")},
                                                      {"turki", "Türkçe"}};
    std::map<std::string, std::string> buttons;
    walkScene([&](const std::string& path, const nlohmann::json& o) {
        const std::string parent = "Canvas/popUpLang/Panel/Language Buttons/";
        // Keeps direct children only: the path must start with the prefix and have no further
        // slash after it, so a button's own children are passed over.
        if (path.rfind(parent, 0) != 0 || path.find('/', parent.size()) != std::string::npos) return;
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "Text") buttons[o.value("name", "")] = c.value("text", "");
    });
    // Comparing whole maps catches a missing button, an extra one and a wrong caption alike. A
    // button without a Text component never enters the map and so counts as missing.
    EXPECT_EQ(buttons, shown);
    for (const auto& [name, text] : buttons)
        EXPECT_TRUE(fs::exists(appData / "Resources" / "InfoData" / ("vestro_" + name + "_ui.json"))) << name;
}

} // namespace
