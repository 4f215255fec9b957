// The language selector and the localised labels, driven as the pop-up's controls drive them. No
// web client runs here, so the connectivity probe fails at once and the language follows at once.

#include "engine/settings/settings.h"
#include "engine/ui/text.h"
#include "hub/maindata.h"
#include "localization/lang_generator.h"
#include "localization/pilih_btn.h"
#include "localization/replace_ui.h"
#include "localization_world.h"

#include <gtest/gtest.h>

namespace {

using engine::Settings;
using l10n_test::languageFile;

// Checks how a language choice travels from the stored setting or a tapped button through
// LangGenerator to the labels. The three language files define the same key, so a label's text
// reveals which language was applied. Tests load the scene, tap by moving the marker between
// buttons, then confirm with gantibahasa or cancel with closed. Files and settings must be in
// place before the scene starts, because the language is chosen and applied in its first frames.
class Selector : public ::testing::Test {
  protected:
    void SetUp() override { writeLanguages(); }
    void writeLanguages() {
        world.writeLanguage("english", languageFile({{"title", "Hello"}}));
        world.writeLanguage("turki", languageFile({{"title", "Merhaba"}}));
        world.writeLanguage("arabic", languageFile({{"title", "مرحبا 12"}}));
    }
    void start() {
        world.load(l10n_test::selectorScene());
        world.rt().frames(2);
    }
    // Looked up on every call, so tests that restart the world and load the scene again get the
    // current component.
    LangGenerator& lang() { return *world.object("MainData").getComponent<LangGenerator>(); }
    engine::SceneObject& button(const std::string& name) {
        return world.object("Canvas/popUpLang/Buttons/" + name);
    }
    // One marker serves all buttons: its parent shows the selected button and its object name
    // carries the language.
    engine::Transform& marker() { return *lang().roudedObj; }
    std::string text(const std::string& path) {
        return world.object(path).getComponent<engine::Text>()->text;
    }
    void openPopup() { world.object("Canvas/popUpLang").setActive(true); }

    l10n_test::LocalizationWorld world;
};

TEST_F(Selector, FirstStartStoresEnglishShowsTheInstructionOnceAndFillsLabels) {
    start();
    EXPECT_EQ(Settings::getString("language"), "english");
    EXPECT_EQ(lang().AlihBahasa, "english");
    EXPECT_TRUE(world.object("Canvas/Inst").activeSelf());
    EXPECT_EQ(Settings::getInt("starts"), 1);
    EXPECT_EQ(lang().starts, 1);
    EXPECT_FALSE(world.object("Canvas/Load").activeSelf());
    EXPECT_EQ(text("Canvas/Title"), "Hello");
    EXPECT_EQ(world.object("Canvas/Title").getComponent<ReplaceUI>()->CurentLanguage, "english");
    // The marker was put back into the english button at the origin, at scale 1.
    EXPECT_EQ(&marker().object().parent()->transform(), &button("english").transform());
    EXPECT_EQ(marker().localPosition(), glm::vec3(0));
    EXPECT_EQ(marker().localScale(), glm::vec3(1));

    // Settings outlive the restart, so starts is still 1 and the instruction stays hidden. The
    // language files are written again before the scene loads.
    world.restart();
    writeLanguages();
    start();
    EXPECT_FALSE(world.object("Canvas/Inst").activeSelf())
        << "the instruction is shown once per installation";
    EXPECT_EQ(lang().starts, 1);
}

TEST_F(Selector, StoredLanguageOfThreeCharactersOrFewerMeansEnglish) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "english"}, {"ar", "english"}, {"tur", "english"}, {"turki", "turki"}};
    // The length of the stored value decides: tur has 3 characters and gives way to english, turki
    // has 5 and is kept. The replacement is also written back to the settings.
    for (const auto& [stored, expected] : cases) {
        world.restart();
        writeLanguages();
        Settings::setString("language", stored);
        start();
        EXPECT_EQ(Settings::getString("language"), expected) << stored;
        EXPECT_EQ(lang().AlihBahasa, expected) << stored;
        EXPECT_EQ(marker().object().name(), expected) << stored;
        EXPECT_EQ(marker().object().parent(), &button(expected)) << stored;
        EXPECT_EQ(text("Canvas/Title"), std::string(expected) == "turki" ? "Merhaba" : "Hello") << stored;
    }
}

TEST_F(Selector, TapThenCloseRestoresTheMarkerAndStoresNothing) {
    start();
    openPopup();
    // A tap only moves and renames the marker; the stored language and the labels wait for
    // confirmation.
    lang().roundedFunction(&button("turki").transform());
    EXPECT_EQ(marker().object().parent(), &button("turki"));
    EXPECT_EQ(marker().object().name(), "turki");

    // Closing returns the marker to the language in force, whichever button was tapped last.
    lang().closed();
    EXPECT_EQ(marker().object().parent(), &button("english"));
    EXPECT_EQ(marker().object().name(), "english");
    EXPECT_EQ(marker().localPosition(), glm::vec3(0));
    EXPECT_FALSE(world.object("Canvas/popUpLang").activeSelf());
    EXPECT_EQ(Settings::getString("language"), "english");
    EXPECT_EQ(text("Canvas/Title"), "Hello");
}

TEST_F(Selector, TappingTheLanguageInForceChangesNothingAndConfirmingOnlyCloses) {
    start();
    openPopup();
    // This text is in no language file, so applying english again would show by turning it back
    // into Hello.
    world.object("Canvas/Title").getComponent<engine::Text>()->text = "untouched";
    lang().roundedFunction(&button("english").transform()); // holds the marker already
    EXPECT_EQ(marker().object().parent(), &button("english"));
    EXPECT_EQ(button("english").childCount(), 1);

    // The argument plays no part: the marker still names english, the language in force, so there
    // is nothing to apply.
    lang().gantibahasa("ignored");
    world.rt().frames(2);
    EXPECT_FALSE(world.object("Canvas/popUpLang").activeSelf());
    EXPECT_EQ(text("Canvas/Title"), "untouched") << "no language was applied again";
}

TEST_F(Selector, ConfirmingAnotherLanguageStoresAndAppliesIt) {
    start();
    openPopup();
    // Start-up leaves Load hidden, so it is shown by hand here to prove that applying a language
    // hides it.
    world.object("Canvas/Load").setActive(true);
    lang().roundedFunction(&button("turki").transform());
    lang().gantibahasa("");
    world.rt().frames(1);
    EXPECT_EQ(lang().AlihBahasa, "turki");
    EXPECT_EQ(Settings::getString("language"), "turki");
    EXPECT_EQ(text("Canvas/Title"), "Merhaba");
    EXPECT_FALSE(world.object("Canvas/popUpLang").activeSelf());
    EXPECT_FALSE(world.object("Canvas/Load").activeSelf());
}

TEST_F(Selector, ArabicIsShapedInVisualOrderAndSizesTheStyleByScreenHeight) {
    // Logical "مرحبا ١٢" read right to left: the digits (Arabic-Indic after an Arabic letter) come
    // first on the left, then alef final, beh medial, hah initial, reh final, meem initial.
    const std::string expected = "\u0661\u0662 \uFE8E\uFE92\uFEA3\uFEAE\uFEE3";
    // Each size fits height / 200 with the fraction dropped: 1920 / 200 = 9.6 gives 9, and 2399 /
    // 200 = 11.995 gives 11, not 12.
    const std::pair<int, int> screens[] = {{1080, 5}, {1920, 9}, {2399, 11}};
    for (const auto& [height, fontSize] : screens) {
        world.restart();
        writeLanguages();
        // Has to precede start(), where the language is applied and the style gets its size.
        world.rt().app().screenHeight = height;
        Settings::setString("language", "arabic");
        start();
        auto& title = world.object("Canvas/Title");
        EXPECT_EQ(title.getComponent<engine::Text>()->text, expected) << height;
        EXPECT_EQ(title.getComponent<ReplaceUI>()->textTmpUi, expected) << height;
        ASSERT_TRUE(title.getComponent<ReplaceUI>()->arabicStyle);
        EXPECT_EQ(title.getComponent<ReplaceUI>()->arabicStyle->fontSize, fontSize) << height;
    }
}

TEST_F(Selector, LabelsInactiveWhileALanguageIsAppliedFollowWhenNextEnabled) {
    start();
    EXPECT_EQ(text("Canvas/Later"), "scene text");
    lang().callLanguage("turki");
    EXPECT_EQ(text("Canvas/Title"), "Merhaba");
    EXPECT_EQ(text("Canvas/Later"), "scene text");
    // Enabling the label makes it pick up the current language itself, with no frame or second
    // callLanguage in between.
    world.object("Canvas/Later").setActive(true);
    EXPECT_EQ(text("Canvas/Later"), "Merhaba");
}

TEST_F(Selector, ApplyingHidesTheHubsSecondOfflineNotice) {
    auto scene = l10n_test::selectorScene();
    scene["objects"][0]["components"].push_back({{"type", "maindata"}, {"offlineStatus2", "Notice 2"}});
    scene["objects"].push_back({{"name", "Notice 2"}});
    world.load(scene);
    world.rt().frames(1);
    // Shown only after the first frame, so that the language applied at start-up cannot be what
    // hides it and the check rests on callLanguage.
    world.object("Notice 2").setActive(true);
    lang().callLanguage("english");
    EXPECT_FALSE(world.object("Notice 2").activeSelf());
}

TEST_F(Selector, PilihBtnMovesTheMarkerEvenIntoAButtonWithChildren) {
    auto scene = l10n_test::selectorScene();
    auto& buttons = scene["objects"][1]["children"][2]["children"][0]["children"];
    // This is the turki button. The Icon child makes it non-empty, the case in which the two
    // roundedFunction methods differ.
    buttons[2]["children"] = {{{"name", "Icon"}}};
    buttons[2]["components"] = {{{"type", "pilihBtn"}}};
    world.load(scene);
    world.rt().frames(1);
    openPopup(); // pilihBtn looks for the selector before its first frame
    world.rt().frames(1);
    auto* pilih = button("turki").getComponent<pilihBtn>();
    ASSERT_TRUE(pilih->Lg);
    EXPECT_EQ(pilih->Lg.get(), &lang());

    lang().roundedFunction(&button("turki").transform());
    EXPECT_EQ(marker().object().name(), "english") << "the selector's own test refuses a button with a child";
    // A scale other than 1 lets the last check prove that the move resets it.
    marker().setLocalScale({3, 3, 3});
    pilih->roundedFunction(&button("turki").transform());
    EXPECT_EQ(marker().object().parent(), &button("turki"));
    EXPECT_EQ(marker().object().name(), "turki");
    EXPECT_EQ(marker().localScale(), glm::vec3(1));
}

// Bad language files leave the label as it was, with one line naming the language and the key.
TEST(ReplaceUIBadInput, LeavesTheTextAndLogsOneLine) {
    // Each file content is paired with a fragment expected in the log line. Null means that no
    // file is written at all; the last two are cut-off JSON and a number where text belongs.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "not found"},
        {R"({"data": [{"item_name": "menu", "items": [{"key": "title", "value": "x"}]}]})", "no \"ui\" list"},
        {R"({"data": [{"item_name": "ui", "items": [{"key": "other", "value": "x"}]}]})", "no such key"},
        {R"({"data": [{"item_name": "ui", "items": [)", "malformed JSON"},
        {R"({"data": [{"item_name": "ui", "items": [{"key": "title", "value": 5}]}]})", "expected"},
    };
    for (const auto& [content, why] : cases) {
        l10n_test::LocalizationWorld world;
        if (content) world.writeLanguage("persian", content);
        Settings::setString("language", "persian");
        // The capture starts before the load so that no message is missed. The scene has no
        // LangGenerator, so the label itself reads the language stored above.
        engine::LogCapture log;
        world.load(engine::Json::parse(R"({"objects": [{"name": "Label", "components": [
            {"type": "Text", "text": "as it was"}, {"type": "ReplaceUI", "key": "title"}]}]})"));
        world.rt().frames(1);
        EXPECT_EQ(world.object("Label").getComponent<engine::Text>()->text, "as it was") << why;
        // Counting catches a silent failure as well as a repeated message.
        int lines = 0;
        for (const auto& line : log.lines())
            if (line.find("language 'persian', key 'title'") != std::string::npos) {
                ++lines;
                EXPECT_NE(line.find(why), std::string::npos) << line;
            }
        EXPECT_EQ(lines, 1) << why;
    }
}

TEST(ReplaceUIRightToLeft, OnlyArabicPersianAndHebrew) {
    for (const char* l : {"arabic", "persian", "hebrew"})
        EXPECT_TRUE(isRightToLeftLanguage(l)) << l;
    // The match is case-sensitive, so Arabic with a capital letter is not recognised.
    for (const char* l : {"english", "turki", "Arabic", ""})
        EXPECT_FALSE(isRightToLeftLanguage(l)) << l;
}

} // namespace
