// Design capture: the capture size rule, and a design saved from the main scene's composer through
// the real renderer and gallery folder, read back from its PNG and checked by its pixels.

#include "app/sim/scenario.h"
#include "composer/design_capture.h"
#include "composer/typed_text.h"
#include "engine/core/utf8.h"
#include "engine/image/image_codec.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <regex>

namespace {

namespace fs = std::filesystem;

/// The one file of the album, or an empty path.
fs::path onlyFile(const fs::path& album) {
    fs::path found;
    int n = 0;
    if (fs::exists(album))
        for (auto& e : fs::directory_iterator(album)) {
            found = e.path();
            ++n;
        }
    return n == 1 ? found : fs::path();
}

struct Rgb {
    int r, g, b;
};
Rgb pixel(const engine::Texture2D& t, int x, int y) {
    const std::uint8_t* p = t.at(x, y);
    return {p[0], p[1], p[2]};
}
bool near(Rgb a, Rgb b, int tol = 12) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

} // namespace

TEST(DesignCapture, SizeFollowsTheAreasShareOfThePanelRoundedHalfToEven) {
    struct Case {
        glm::vec2 area, panel;
        glm::ivec2 screen, want;
    };
    const Case cases[] = {
        {{540, 960}, {1080, 1920}, {1080, 1920}, {540, 960}},
        {{540, 960}, {1080, 1920}, {1081, 1921}, {540, 960}}, // 540.5 and 960.5 go down to even
        {{540, 960}, {1080, 1920}, {1083, 1923}, {542, 962}}, // 541.5 and 961.5 go up to even
        {{820, 860}, {1080, 1920}, {540, 960}, {410, 430}},
        {{820, 860},
         {0, 1920},
         {540, 960},
         {0, 0}}, // a panel of no size gives nothing, not a division by zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(composer::captureSize(c.area, c.panel, c.screen), c.want) << c.screen.x << " " << c.area.x;
}

TEST(DesignCapture, SaveWritesTheDesignAreaWithTheTypedTextAndSendsEverythingBack) {
    vestro::testing::TempFolder tmp{"design-capture"};
    vestro::Host host;
    vestro::ScenarioRunner runner(host);
    const std::string data = std::string(VESTRO_SOURCE_DIR) + "/app/data";
    auto result = runner.run("screen 540 960\n"
                             "platform android\n"
                             "folder persistent " +
                                 (tmp / "persistent").string() +
                                 "\n"
                                 "folder streaming " +
                                 data +
                                 "/StreamingAssets\n"
                                 "scenes " +
                                 data +
                                 "/scenes\n"
                                 "recordings " +
                                 tmp.path().string() +
                                 "\n"
                                 "dt 0.02\n"
                                 "scene vestro\n"
                                 "frames 2\n"
                                 "activate \"Canvas/Welcome\" false\n"
                                 "capture " +
                                 (tmp / "menu.png").string() +
                                 "\n"
                                 "tap 270 380\n"
                                 "call \"Canvas/Main Menu/Composer/Colours/Colour 2\" Button.click\n"
                                 "tap 77 167\n"
                                 "frames 2\n",
                             "save", tmp.path().string());
    ASSERT_TRUE(result.ok) << result.message;
    engine::Runtime& rt = host.runtime();
    const std::string area = "Canvas/Main Menu/Composer/Design Frame/Design Area";
    engine::SceneObject* rocket = rt.find(area + "/SLotMarker/Rocket", true);
    ASSERT_TRUE(rocket);
    rocket->transform().setLocalEulerAngles({0, 0, 30}); // as a twist would have left it
    const glm::vec2 centre = glm::vec2(rocket->transform().position());
    // Nothing typed yet: the box shows its hint, which is no part of the text.
    auto* typed =
        rt.find("Canvas/Main Menu/Composer/Actions/Typed Text/Text", true)->getComponent<engine::Text>();
    auto* hint = rt.find("Canvas/Main Menu/Composer/Actions/Typed Text/Placeholder", true)
                     ->getComponent<engine::Text>();
    EXPECT_EQ(typed->text, "");
    EXPECT_TRUE(hint->enabled());
    EXPECT_EQ(hint->text, "Your text here");
    result = runner.run("tap 97 385\n"
                        "type \"HELLO SHIRT\"\n"
                        "frame\n",
                        "type", tmp.path().string());
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(typed->text, "HELLO SHIRT|") << "the cursor stands after the text while typing";
    // The offline notice lies over the top of the design area; the picture must not show it.
    engine::SceneObject* notice = rt.find("Canvas/Offline Notice 2", true);
    ASSERT_TRUE(notice);
    notice->setActive(true);

    result = runner.run("tap 455 385\n"
                        "seconds 1.2\n",
                        "save", tmp.path().string());
    ASSERT_TRUE(result.ok) << result.message;

    const fs::path file = onlyFile(tmp / "Pictures" / "vestrO");
    ASSERT_FALSE(file.empty()) << "no single picture in the album";
    EXPECT_TRUE(
        std::regex_match(file.filename().string(), std::regex(R"(Capture_\d{4}-\d\d-\d\d-\d{6}\.png)")))
        << file;
    auto bytes = vestro::testing::readFile(file);
    auto decoded =
        engine::decodePng(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(decoded.texture) << decoded.error;
    const engine::Texture2D& shot = *decoded.texture;
    ASSERT_EQ(shot.width(), 410); // 820 × 860 canvas units of a 1080 × 1920 panel on 540 × 960
    ASSERT_EQ(shot.height(), 430);

    // Picture coordinates start at the area's bottom-left corner on the screen (origin bottom-left).
    const glm::vec3 corner = rt.find(area, true)->rectTransform()->worldCorners()[0];
    const glm::vec2 origin{std::lround(corner.x), std::lround(corner.y)};
    auto at = [&](glm::vec2 screen) {
        return pixel(shot, int(screen.x - origin.x), int(screen.y - origin.y));
    };
    const Rgb background{250, 224, 230}; // the pink colour button: (0.98, 0.88, 0.9)
    EXPECT_TRUE(near(pixel(shot, 8, 400), background));
    for (int x = 5; x < 405; x += 20)
        EXPECT_TRUE(near(pixel(shot, x, 427), background)) << "the notice over the area at x " << x;
    EXPECT_TRUE(notice->activeSelf()) << "the notice shows again after the capture";
    // Behind the design is the shirt outline's white. Turned by 30 degrees, the design (190 canvas
    // units at scale 2: 95 pixels from its centre to an edge) covers a point just outside the middle of
    // an unturned edge, and leaves the unturned corner to the shirt.
    const Rgb shirt{246, 246, 246};
    auto design = [&](glm::vec2 p) { return !near(at(p), shirt, 6) && !near(at(p), background); };
    EXPECT_TRUE(design(centre));
    EXPECT_TRUE(design(centre + glm::vec2(105, 0)));
    EXPECT_TRUE(near(at(centre + glm::vec2(88, 88)), shirt, 6));
    // The typed text on the banner near the bottom of the area: dark letters on the pink background,
    // where nothing else is drawn.
    int letters = 0;
    for (int x = 20; x < 390; ++x)
        for (int y = 5; y < 50; ++y)
            if (Rgb p = pixel(shot, x, y); p.r + p.g + p.b < 300) ++letters;
    EXPECT_GT(letters, 200);
    EXPECT_EQ(rt.find(area + "/Text Banner/Label", true)->getComponent<engine::Text>()->text, "HELLO SHIRT")
        << "the save ended the typing: no cursor on the design";

    // Afterwards: the saved notice, everything back in the list, the banner hidden again.
    EXPECT_TRUE(rt.find("Canvas/Main Menu/Composer/Saved Notice", true)->activeInScene());
    EXPECT_EQ(rt.find(area + "/SLotMarker", true)->childCount(), 0);
    EXPECT_FALSE(rt.find(area + "/Text Banner", true)->activeSelf());
    EXPECT_EQ(rt.find("MainData")->getComponent<maindata>()->pilihObjcategory, 0);
    EXPECT_FALSE(hint->enabled());
}

// Typed text shows as it reads: right-to-left words shaped and reversed, the cursor at the end
// the next letter goes to, digits as typed.
TEST(TypedText, ShowsAsItReadsWithTheCursorWhereTheNextLetterGoes) {
    engine::Runtime rt;
    struct Case {
        const char* what;
        std::string typed;
        std::u32string shown;
        bool rightToLeft;
    };
    const Case cases[] = {
        {"latin", "Hi", U"Hi|", false},
        {"hebrew", "שלום", U"|םולש", true},
        // seen, lam-alef (one ligature), meem: joined forms, right to left
        {"arabic", "سلام", U"|ﻡﻼﺳ", true},
        {"hebrew word in a latin line", "Hi שלום", U"Hi םולש|", false},
        {"digits stay as typed", "שלום 12", U"|12 םולש", true},
        {"nothing typed", "", U"|", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool rightToLeft = !c.rightToLeft;
        std::string want;
        engine::utf8::append(c.shown, want);
        EXPECT_EQ(composer::typedDisplay(c.typed, "|", rightToLeft), want);
        EXPECT_EQ(rightToLeft, c.rightToLeft);
    }
}

TEST(TypedText, PrintableCharactersUpToTheLimitAndBackspaceByCharacter) {
    struct Case {
        std::string text, typed;
        int max;
        std::string want;
    };
    const Case cases[] = {
        {"", "Hi there", 32, "Hi there"},
        {"abc",
         "\n\t\x1b"
         "d",
         32, "abcd"},                              // control characters are dropped
        {"abcd", "efgh", 6, "abcdef"},             // the limit counts characters
        {"", "\xc3\xa9t\xc3\xa9", 2, "\xc3\xa9t"}, // "été" cut after two characters, not two bytes
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        composer::appendTyped(text, c.typed, c.max);
        EXPECT_EQ(text, c.want) << c.typed;
    }
    std::string word = "t\xc3\xa9";
    composer::removeLast(word);
    EXPECT_EQ(word, "t");
    composer::removeLast(word);
    composer::removeLast(word);
    EXPECT_EQ(word, "");
}
