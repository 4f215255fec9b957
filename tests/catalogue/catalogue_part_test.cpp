// The catalogue part of the main scene: it loads with the base scene and every type the app
// registers, gives the hub its three loaders, and carries a product from the packaged snapshot
// through the list, the detail page, next and a swipe.

#include "app/host/host.h"
#include "catalogue/load_alldata2.h"
#include "catalogue/load_alldata3.h"
#include "catalogue/view_content.h"
#include "engine/core/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr const char* kScenes = VESTRO_SOURCE_DIR "/app/data/scenes";
constexpr const char* kSnapshot = VESTRO_SOURCE_DIR "/app/data/StreamingAssets/Resources/";

/// The main scene with the catalogue part hung in, as the player loads it once the base lists the part.
engine::Json mainSceneWithCatalogue() {
    std::ifstream in(std::string(kScenes) + "/vestro.scene.json");
    engine::Json doc = engine::Json::parse(in);
    auto& parts = doc["parts"];
    if (!parts.is_array()) parts = engine::Json::array();
    if (std::find(parts.begin(), parts.end(), "catalogue.part.json") == parts.end())
        parts.push_back("catalogue.part.json");
    // The base keeps empty placeholders until the part's loaders replace them.
    auto& templates = doc["templates"];
    for (auto it = templates.begin(); it != templates.end();) {
        const auto& name = (*it)["name"];
        const bool mine = name == "List Loader" || name == "Favourites Loader" || name == "Detail Loader";
        it = mine && !it->contains("components") ? templates.erase(it) : it + 1;
    }
    return doc;
}

} // namespace

TEST(CataloguePart, LoadsIntoTheMainSceneAndBrowsesThePackagedCatalogueOffline) {
    const vestro::testing::TempFolder dir("catalogue-part");
    std::filesystem::create_directories(dir / "cache");
    vestro::Host host;
    auto& rt = host.runtime();
    rt.clock().useFixedFrameTime(0.02f);
    rt.app().dataPath = (dir.path() / "data").string();
    rt.app().persistentDataPath = (dir.path() / "persistent").string();
    rt.activateScene(
        engine::SceneFile::fromJson(rt, mainSceneWithCatalogue(), "vestro + catalogue", kScenes));
    rt.frame();

    auto& hub = *rt.find("MainData")->getComponent<maindata>();
    ASSERT_TRUE(hub.wwwObjData && hub.wwwObjData2 && hub.wwwViewData);
    EXPECT_NE(hub.wwwObjData->object().getComponent<loadAlldata2>(), nullptr);
    EXPECT_NE(hub.wwwObjData2->object().getComponent<loadAlldata3>(), nullptr);
    EXPECT_NE(hub.wwwViewData->object().getComponent<viewContent>(), nullptr);
    auto* slots = rt.find("detailImage", true);
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots->childCount(), 5);
    ASSERT_NE(rt.find("detailNavigator", true), nullptr);
    EXPECT_GE(hub.pagination->childCount(), 5);

    hub.thumbTexPath = (dir.path() / "cache").string() + "/";
    hub.offlinePath = "file://" + hub.thumbTexPath;
    hub.offlinePathSA = std::string("file://") + kSnapshot;
    hub.offline = true;
    hub.openMenu(1);
    rt.frames(5);
    auto* tiles = hub.sr->object().child(0);
    ASSERT_EQ(tiles->childCount(), 10);
    for (int i = 0; i < 10; ++i) {
        auto* tile = tiles->child(i);
        EXPECT_TRUE(tile->activeSelf()) << i;
        EXPECT_NE(tile->getComponent<engine::Image>()->sprite, hub.black) << i;
    }
    EXPECT_EQ(tiles->child(0)->child(1)->getComponent<engine::Text>()->text, "Siren Wagon Tee");

    // The tile's own button opens the product; the next button moves on in the id list.
    tiles->child(0)->child(0)->getComponent<engine::Button>()->click();
    rt.frames(10);
    EXPECT_EQ(hub.productID, "101");
    EXPECT_EQ(hub.textObj[0]->text, "SIREN WAGON TEE");
    EXPECT_EQ(hub.detailProductLength, 2);
    EXPECT_FLOAT_EQ(slots->parent()->rectTransform()->size().x, 2 * 1000.0f) << "the strip holds two view-widths";
    EXPECT_NE(slots->child(1)->getComponent<engine::Image>()->sprite, hub.black);
    EXPECT_FALSE(slots->child(2)->activeSelf());

    rt.input().touchBegin(0, {800, 960});
    rt.frame();
    rt.input().touchMove(0, {400, 960});
    rt.frame();
    rt.input().touchEnd(0);
    rt.frame();
    EXPECT_EQ(hub.posSwipe, 1);
    EXPECT_EQ(rt.find("detailNavigator", true)->child(1)->name(), "thumbDetailNav");

    // The viewer hides previous/next while it works; they are back once the pictures are in, and
    // the next button steps on to the following product.
    EXPECT_TRUE(hub.nextButton[1]->activeSelf());
    hub.nextObj(0);
    EXPECT_FALSE(hub.nextButton[1]->activeSelf());
    rt.frames(10);
    EXPECT_EQ(hub.productID, "104");
    EXPECT_EQ(hub.textObj[0]->text, "SNOW DUEL TEE");
    EXPECT_EQ(hub.posSwipe, 0);
}
