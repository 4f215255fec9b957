// The content part of the main scene: it loads with the base scene and every type the app
// registers, and gives the hub a working bundle downloader and the image targets their handlers.

#include "app/host/host.h"
#include "content/check_available_assets.h"
#include "content/default_trackable_event_handler_vestro.h"
#include "content/download_content_bundle.h"
#include "content/get_token_url.h"
#include "engine/core/scene_file.h"
#include "platform/ar_tracking.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

constexpr const char* kScenes = VESTRO_SOURCE_DIR "/app/data/scenes";

/// The main scene with the content part hung in, as the player loads it once the base lists the part.
engine::Json mainSceneWithContent() {
    std::ifstream in(std::string(kScenes) + "/vestro.scene.json");
    engine::Json doc = engine::Json::parse(in);
    auto& parts = doc["parts"];
    if (!parts.is_array()) parts = engine::Json::array();
    if (std::find(parts.begin(), parts.end(), "content.part.json") == parts.end())
        parts.push_back("content.part.json");
    // The base keeps an empty placeholder until the part's downloader replaces it.
    auto& templates = doc["templates"];
    for (auto it = templates.begin(); it != templates.end(); ++it)
        if ((*it)["name"] == "Bundle Downloader" && !it->contains("components")) {
            templates.erase(it);
            break;
        }
    return doc;
}

TEST(ContentPart, LoadsIntoTheMainSceneAndWiresTargetsDownloaderAndServices) {
    vestro::Host host;
    auto& rt = host.runtime();
    rt.clock().useFixedFrameTime(0.02f);
    rt.activateScene(engine::SceneFile::fromJson(rt, mainSceneWithContent(), "vestro + content", kScenes));
    rt.frame();

    auto* hub = rt.find("MainData")->getComponent<maindata>();
    ASSERT_TRUE(hub->contentBundleLoader);
    auto& loader = hub->contentBundleLoader->object();
    EXPECT_NE(loader.getComponent<downloadContentBundle>(), nullptr);
    ASSERT_EQ(loader.childCount(), 2) << "child 0 the percentage, child 1 the row";
    EXPECT_NE(loader.child(1)->rectTransform(), nullptr) << "the row lives in the UI list";
    EXPECT_TRUE(GetTokenURL::getTokenURL);
    EXPECT_EQ(engine::Settings::getString("version"), "0.1")
        << "the label stores the version the hub is configured with";

    for (const char* name :
         {"Siren_Wagon_Frenzy_Unlocked", "Rocket_Unlocked", "The_Merry_Eggling_Unlocked"}) {
        SCOPED_TRACE(name);
        auto* t = rt.find(std::string("AR View/Image Targets/") + name, true);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->tag(), "marker");
        EXPECT_NE(t->getComponent<engine::ImageTarget>(), nullptr);
        EXPECT_NE(t->getComponent<DefaultTrackableEventHandlerVestro>(), nullptr);
        EXPECT_NE(t->getComponent<checkAvailableAssets>(), nullptr);
        EXPECT_EQ(t->childCount(), 2);
    }

    hub->createAR(0);
    rt.frames(10);
    EXPECT_EQ(rt.find("AR View/Marker Renamer", true), nullptr) << "the renamer ran when the AR view opened";
    EXPECT_FALSE(rt.find("AR View/AR Overlay/Loading Panel", true)->activeSelf());
}

} // namespace
