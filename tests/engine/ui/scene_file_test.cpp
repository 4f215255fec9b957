/*
 * Loads scenes from JSON text and checks the result: bindings that call registered operations by
 * name, shared pictures and text styles, a scroll list, and load errors that name their cause. The
 * fixture registers Hub before anything is parsed; load() then builds the scene, activates it and
 * runs a frame. Tests find objects by slash-separated path and act on them with taps or setters,
 * and Hub records the calls as text so that order and arguments can be compared. Broken files go
 * straight to SceneFile::fromJson, which must throw.
 */
#include "ui_fixture.h"

#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/image/image_codec.h"
#include "engine/ui/app_actions.h"
#include "engine/ui/asset_cache.h"
#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/scrollbar.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_assets.h"
#include "tests/support/temp_folder.h"

#include <filesystem>

using namespace engine;
using ui_test::UiFixture;

namespace {

// Target of the bindings, with operations that take a number, an object or nothing. An object's
// name is read when the call happens, not at load.
struct Hub : Component {
    std::vector<std::string> calls;
    void openMenu(int i) { calls.push_back("openMenu " + std::to_string(i)); }
    void viewContent(SceneObject* btn) { calls.push_back("viewContent " + (btn ? btn->name() : "null")); }
    void changeCategory() { calls.push_back("changeCategory"); }
    void pick(int v) { calls.push_back("pick " + std::to_string(v)); }
};

class UiSceneFileTest : public UiFixture {
  protected:
    UiSceneFileTest() {
        // Files use these names: "hub" as the component type, and "hub.openMenu", joined by a dot,
        // as the "call" of a binding.
        rt.types()
            .type<Hub>("hub")
            .operation("openMenu", &Hub::openMenu)
            .operation("viewContent", &Hub::viewContent)
            .operation("changeCategory", &Hub::changeCategory)
            .operation("pick", &Hub::pick);
        std::filesystem::create_directories(folder / "pics");
    }

    // Picture paths in the text are relative to the folder passed here, where writePng puts its
    // files. The frame lays the UI out, so taps and corner positions have something to work on.
    void load(const std::string& text) {
        rt.activateScene(SceneFile::fromJson(rt, Json::parse(text), "menu.scene.json", folder.string()));
        rt.frame();
    }
    Hub& hub() { return *rt.find("MainData")->getComponent<Hub>(); }

    // The length goes along with the bytes because PNG data contains zeros, which would cut a
    // plain C string short.
    void writePng(const std::string& name, int w, int h) {
        Texture2D t(w, h, PixelFormat::RGBA32);
        auto bytes = encodePng(t);
        tmp.write(name, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }

    // Must stay declared before folder, which is initialised from it.
    const vestro::testing::TempFolder tmp{"ui-scene"};
    const std::filesystem::path folder = tmp.path();
};

// Open covers x 0 to 100 and Drop 200 to 300. Fixed "args" are passed as written, while "dynamic"
// passes the value the dropdown has just changed to. The template's "ref" names the template
// itself, and a copy must end up pointing to its own object instead.
const char* kMenu = R"({
  "name": "menu",
  "objects": [
    { "name": "MainData", "components": [ { "type": "hub" } ] },
    { "name": "Canvas", "rect": {}, "components": [ { "type": "Canvas" } ],
      "children": [
        { "name": "Open", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [100, 100] },
          "components": [ { "type": "Image" },
                          { "type": "Button", "onClick": [
                              { "target": "MainData", "call": "hub.openMenu", "args": [1] },
                              { "target": "MainData", "call": "hub.viewContent", "args": [{"ref": "Canvas/Open"}] } ] } ] },
        { "name": "Drop", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                    "anchoredPosition": [200, 0], "size": [100, 100] },
          "components": [ { "type": "Image" },
                          { "type": "Dropdown", "options": ["All", "Favorites", "Shirts"], "value": 2,
                            "onValueChanged": [ { "target": "MainData", "call": "hub.changeCategory" },
                                                { "target": "MainData", "call": "hub.pick", "dynamic": true } ] } ] }
      ] }
  ],
  "templates": [
    { "name": "Tile", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [50, 50] },
      "components": [ { "type": "Image" },
                      { "type": "Button", "onClick": [ { "target": "MainData", "call": "hub.viewContent",
                                                         "args": [{"ref": "Tile"}] } ] } ] }
  ]
})";

TEST_F(UiSceneFileTest, ButtonBindingsCallOperationsByName) {
    load(kMenu);
    tap({50, 50});
    // Comparing the whole list also shows that loading the dropdown with value 2 ran none of its
    // bindings.
    EXPECT_EQ(hub().calls, (std::vector<std::string>{"openMenu 1", "viewContent Open"}));

    auto* drop = rt.find("Canvas/Drop")->getComponent<Dropdown>();
    EXPECT_EQ(drop->value(), 2);
    drop->setValue(1);
    // Bindings run in file order, so pick comes last and changeCategory just before it.
    EXPECT_EQ(hub().calls.back(), "pick 1");
    EXPECT_EQ(hub().calls[hub().calls.size() - 2], "changeCategory");

    // A copy of a template calls with itself, not with the template.
    auto& copy = rt.instantiate(*rt.scene().findTemplate("Tile"), rt.find("Canvas"));
    // Renamed after copying, so "Tile 7" in the journal proves that the argument is the live
    // object and not a stored name.
    copy.setName("Tile 7");
    copy.rectTransform()->setAnchoredPosition({400, 400});
    rt.frame();
    tap({420, 420});
    EXPECT_EQ(hub().calls.back(), "viewContent Tile 7");
}

TEST_F(UiSceneFileTest, FailingBindingIsLoggedAndTheOthersStillRun) {
    load(kMenu);
    auto* b = rt.find("Canvas/Open")->getComponent<Button>();
    OperationBinding wrong;
    wrong.target = Ref<SceneObject>(rt.find("MainData"));
    wrong.call = "hub.openMenu"; // takes one argument, given none
    // Placed in front, so the two bindings from the file run after the failure and would be
    // missing if it ended the sequence.
    b->onClickBindings.insert(b->onClickBindings.begin(), wrong);
    LogCapture log;
    b->click();
    EXPECT_TRUE(log.contains("button 'Canvas/Open': hub.openMenu on 'MainData' failed"));
    EXPECT_EQ(hub().calls, (std::vector<std::string>{"openMenu 1", "viewContent Open"}));
}

TEST_F(UiSceneFileTest, BadBindingsAreLoadErrorsNamingThePlace) {
    struct Case {
        const char* binding;
        const char* message;
    } cases[] = {
        {R"({"target": "MainData"})", "\"call\" must be a text"},
        {R"({"call": "hub.openMenu"})", "needs a \"target\""},
        {R"({"target": "Nowhere", "call": "hub.openMenu"})", "no object at path 'Nowhere'"},
        {R"({"target": "MainData", "call": "hub.openMenu", "args": [[1]]})", "an argument must be"},
        {R"({"target": "MainData", "call": "hub.openMenu", "when": 1})", "unknown key 'when'"},
    };
    for (auto& k : cases) {
        std::string doc =
            std::string(R"({"objects": [ { "name": "MainData", "components": [ { "type": "hub" } ] },
            { "name": "B", "rect": {}, "components": [ { "type": "Button", "onClick": [ )") +
            k.binding + "] } ] } ] }";
        try {
            // The result is dropped, since the error must come from reading the file and not from
            // a later click. Exceptions of another type pass the catch and fail the test too.
            SceneFile::fromJson(rt, Json::parse(doc), "bad.scene.json");
            ADD_FAILURE() << "loaded: " << k.binding;
        } catch (const SceneLoadError& e) {
            std::string m = e.what();
            EXPECT_NE(m.find(k.message), std::string::npos) << m;
            EXPECT_NE(m.find("bad.scene.json"), std::string::npos) << m;
            EXPECT_NE(m.find("onClick"), std::string::npos) << m;
        }
    }
}

TEST_F(UiSceneFileTest, SpritesStylesAndTheirRelease) {
    // A's 32 x 32 rect takes half the width and the full height of this picture, hence the uv
    // values 0.5 and 1.
    writePng("pics/tile.png", 64, 32);
    load(
        R"({"objects": [ { "name": "Canvas", "rect": {}, "components": [ { "type": "Canvas" } ], "children": [
        { "name": "A", "rect": {}, "components": [
            { "type": "Image", "sprite": {"texture": "pics/tile.png", "rect": [0, 0, 32, 32], "pivot": [0, 1]},
              "fillAmount": 3.5, "imageType": "filled", "fillMethod": "horizontal" } ] },
        { "name": "B", "rect": {}, "components": [ { "type": "Image", "sprite": "pics/tile.png" } ] },
        { "name": "L1", "rect": {}, "components": [ { "type": "Text", "text": "x", "style": "arabic", "fontSize": 12 } ] },
        { "name": "L2", "rect": {}, "components": [ { "type": "Text", "text": "y", "style": "arabic", "fontStyle": "bold" } ] }
    ] } ] })");
    auto* a = rt.find("Canvas/A")->getComponent<Image>();
    auto* b = rt.find("Canvas/B")->getComponent<Image>();
    ASSERT_TRUE(a->sprite && b->sprite);
    EXPECT_EQ(a->sprite->texture, b->sprite->texture) << "one picture, decoded once";
    EXPECT_EQ(a->sprite->uvRect(), glm::vec4(0, 0, 0.5f, 1));
    EXPECT_EQ(a->sprite->pivot, glm::vec2(0, 1));
    EXPECT_EQ(a->fillAmount(), 1.0f) << "3.5 from the file is kept within range";
    EXPECT_EQ(a->fillMethod, ImageFillMethod::Horizontal);

    auto* l1 = rt.find("Canvas/L1")->getComponent<Text>();
    auto* l2 = rt.find("Canvas/L2")->getComponent<Text>();
    ASSERT_EQ(l1->style, l2->style);
    EXPECT_EQ(l1->effectiveFontSize(), 12);
    // Multiplying first gives 3000 / 1000 = 3, whereas 5 / 1000 in integers would be 0. The size
    // set on the shared style wins over L1's 12 and reaches L2, whose own bold stays.
    l1->style->fontSize = 600 * 5 / 1000; // half a percent of a 600-pixel screen
    EXPECT_EQ(l1->effectiveFontSize(), 3);
    EXPECT_EQ(l2->effectiveFontSize(), 3);
    EXPECT_EQ(l2->effectiveFontStyle(), TextFontStyle::Bold);

    // Releasing keeps what is in use; once the images let go, sprites and the picture go too.
    AssetCache& cache = assetCache(rt);
    std::size_t before = cache.size();
    EXPECT_EQ(releaseUnusedAssets(), 0u);
    // Weak, because a shared pointer would keep the picture alive and expired() could not become
    // true.
    std::weak_ptr<Texture2D> picture = a->sprite->texture;
    a->sprite.reset();
    // Built by hand, outside the cache, so no new entry hides part of the drop in its size.
    b->sprite = Sprite::whole(std::make_shared<Texture2D>(4, 4, PixelFormat::RGB24));
    refresh(); // last frame's draw list still shows the picture until the next one is built
    // The sprites hold the picture, so it is free only after they are gone; one call must release
    // all three.
    EXPECT_EQ(releaseUnusedAssets(), 3u); // two sprites and the picture
    EXPECT_EQ(cache.size(), before - 3);
    EXPECT_TRUE(picture.expired());
}

TEST_F(UiSceneFileTest, MissingOrBrokenPicturesAreLoadErrors) {
    // Opens as a file but fails to decode, unlike none.png, which does not exist.
    tmp.write("pics/broken.png", "not a picture");
    writePng("pics/small.png", 8, 8);
    // The third rect is x, y, width, height: 4 + 8 = 12 passes the edge at 8. Read as two corners
    // it would fit. The fourth case gives one number where a pair is needed.
    struct Case {
        const char* sprite;
        const char* message;
    } cases[] = {
        {R"("pics/none.png")", "can't open picture"},
        {R"("pics/broken.png")", "can't decode picture"},
        {R"({"texture": "pics/small.png", "rect": [4, 4, 8, 8]})", "lies outside the 8x8 picture"},
        {R"({"texture": "pics/small.png", "pivot": 1})", "\"pivot\" must be [x, y]"},
    };
    for (auto& k : cases) {
        std::string doc =
            std::string(
                R"({"objects": [ { "name": "I", "rect": {}, "components": [ { "type": "Image", "sprite": )") +
            k.sprite + "} ] } ] }";
        try {
            // With the folder given, small.png is found and the last two cases get as far as the
            // rect and pivot checks.
            SceneFile::fromJson(rt, Json::parse(doc), "pics.scene.json", folder.string());
            ADD_FAILURE() << "loaded: " << k.sprite;
        } catch (const SceneLoadError& e) {
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("sprite"), std::string::npos) << e.what();
        }
    }
}

// The file gives sizes in canvas units; corners and raycasts are in pixels, twice as large at
// scale 2. The content is 420 high in a list of 200, which leaves 220 to scroll. The content,
// scrollbar and handle paths name objects that come later in the file.
TEST_F(UiSceneFileTest, ScrollListFromAFile) {
    // The canvas has no "rect": it gets one when the UI first sizes it.
    load(
        R"({"objects": [ { "name": "Canvas", "components": [ { "type": "Canvas", "scaleFactor": 2 } ], "children": [
        { "name": "List", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [300, 200] },
          "components": [ { "type": "Image" }, { "type": "RectMask" },
                          { "type": "ScrollRect", "content": "Canvas/List/Content", "horizontal": false,
                            "inertia": false, "verticalScrollbar": "Canvas/Bar" } ],
          "children": [
            { "name": "Content", "rect": { "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "size": [300, 420] },
              "components": [ { "type": "GridLayoutGroup", "cellSize": [100, 100], "spacing": [0, 10],
                                "constraint": "fixedColumnCount", "constraintCount": 3, "startCorner": "upperLeft" } ],
              "children": [ { "name": "0", "rect": {}, "components": [ { "type": "Image" } ] },
                            { "name": "1", "rect": {}, "components": [ { "type": "Image" } ] },
                            { "name": "2", "rect": {}, "components": [ { "type": "Image" } ] },
                            { "name": "3", "rect": {}, "components": [ { "type": "Image" } ] } ] } ] },
        { "name": "Bar", "rect": { "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
                                   "anchoredPosition": [300, 0], "size": [20, 200] },
          "components": [ { "type": "Image" },
                          { "type": "Scrollbar", "direction": "bottomToTop", "handleRect": "Canvas/Bar/Handle",
                            "value": 7 } ],
          "children": [ { "name": "Handle", "rect": {}, "components": [ { "type": "Image" } ] } ] }
    ] } ] })");
    auto* bar = rt.find("Canvas/Bar")->getComponent<Scrollbar>();
    EXPECT_NEAR(bar->size(), 200.0f / 420.0f, 1e-4);
    // The bar reads 1 at the top, and the 7 in the file, outside its range, does not survive.
    EXPECT_NEAR(bar->value(), 1.0f, 1e-4) << "the list starts at its top";
    // The fourth tile starts the second row, 110 units down; the canvas doubles everything on screen.
    auto corners = rt.find("Canvas/List/Content/3")->rectTransform()->worldCorners();
    EXPECT_NEAR(corners[1].x, 0, 1e-3);
    EXPECT_NEAR(corners[1].y, 2 * (200 - 110), 1e-3);
    // In units this is (50, 30), inside the tile, which spans y -10 to 90 in the first column.
    EXPECT_EQ(ui.raycast({2 * 50, 2 * 30}), rt.find("Canvas/List/Content/3"));
    // Moves the content at once, without a frame; the frame further down updates the layout that
    // the raycast uses.
    bar->setValue(0.0f);
    EXPECT_NEAR(rt.find("Canvas/List/Content")->rectTransform()->anchoredPosition().y, 220, 1e-3);
    rt.frame();
    // Scrolled to the end, the first row sits above the list, where the mask hides it.
    auto first = rt.find("Canvas/List/Content/0")->rectTransform()->worldCorners();
    EXPECT_NEAR(first[0].y, 2 * 320, 1e-3);
    // The content's top is now at 200 + 220 = 420, so tile 0 spans 320 to 420 units. A point at
    // 350 is inside it but above the list's edge at 200.
    EXPECT_EQ(ui.raycast({2 * 50, 2 * 350}), nullptr);
}

} // namespace
