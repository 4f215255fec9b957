// The content components in a running scene, without a network: target renaming, the tracking
// handler's show and hide, the falling wall, the cache bookkeeping, the version label and the
// small layout helpers.

#include "content/apps_version.h"
#include "content/check_available_assets.h"
#include "content/content_types.h"
#include "content/default_trackable_event_handler_vestro.h"
#include "engine/core/log.h"
#include "engine/core/scene_file.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_system.h"
#include "engine/physics/rigidbody.h"
#include "engine/settings/settings_store.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "hub/hub_types.h"
#include "platform/ar_tracking.h"
#include "platform/file_system.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

engine::Json json(const std::string& text) {
    return engine::Json::parse(text);
}

// Stand-ins for a renderer kind and the character behaviour that content carries.
struct FakeRenderer : engine::Component {};
// Registered as "dinocontroller", the type name that the scenes below use. The flag starts true,
// so a false value after a run can only come from the code under test.
struct FakeDino : engine::Component {
    bool startInteractive = true;
};

// Base fixture for every test here. The settings store, the temp folder and the log capture are
// members declared around the runtime, while SetUp and TearDown control how long the runtime
// itself lives. Nothing is loaded until a test or a derived SetUp calls load().
struct ContentScene : ::testing::Test {
    engine::SettingsStore store;
    const vestro::testing::TempFolder tmp{"content"};
    const fs::path dir = tmp.path();
    std::unique_ptr<engine::Runtime> rt;
    engine::LogCapture log;

    void SetUp() override {
        // The store becomes current before the runtime exists and is withdrawn only after the
        // runtime is gone, so components that read or write settings find it for their whole life.
        engine::SettingsStore::setCurrent(&store);
        rt = std::make_unique<engine::Runtime>();
        // One frame is exactly 0.02 s of game time, whatever the machine does. The frame count in
        // seconds() is worked out from the same figure, so change both together.
        rt->clock().useFixedFrameTime(0.02f);
        rt->app().platform = engine::Platform::Other;
        rt->app().dataPath = (dir / "app").string();
        rt->app().persistentDataPath = (dir / "persistent").string();
        // Types are registered before any scene is loaded, because the scene JSON names its
        // components by these strings.
        engine::registerUiTypes(rt->types());
        engine::registerTrackingTypes(rt->types());
        engine::registerPhysicsTypes(rt->types());
        registerHubTypes(rt->types());
        registerContentTypes(rt->types());
        rt->types().type<FakeRenderer>("Renderer");
        rt->types().type<FakeDino>("dinocontroller").field("startInteractive", &FakeDino::startInteractive);
        // Scripted tracking has no camera: a target is found or lost only when found() or lost()
        // below says so.
        engine::installTracking(*rt, std::make_unique<engine::ScriptedTracking>());
        engine::installPhysics(*rt);
    }
    void TearDown() override {
        rt.reset();
        engine::SettingsStore::setCurrent(nullptr);
    }

    /// MainData (with the given extra hub fields), the given objects and templates.
    void load(engine::Json objects, engine::Json templates = engine::Json::array(),
              engine::Json hubFields = engine::Json::object()) {
        // hubFields are merged over the two basic fields, so a test can add hub references or
        // replace a default.
        engine::Json hub = json(R"({"type": "maindata", "version": ""})");
        hub.update(hubFields);
        engine::Json mainData = json(R"({"name": "MainData", "components": []})");
        mainData["components"].push_back(hub);
        // MainData goes in front of the given objects. Since objects is a copy, the indexes a
        // caller used while building its own list, such as objects[1] for AR, still hold up to
        // this call.
        objects.insert(objects.begin(), mainData);
        engine::Json doc = engine::Json::object();
        doc["name"] = "t";
        doc["objects"] = objects;
        doc["templates"] = templates;
        rt->activateScene(engine::SceneFile::fromJson(*rt, doc, "content scene test"));
    }
    // Looks among inactive objects too, as many checks are about hidden ones. A wrong path throws
    // with its text, which fails the test at once where a null reference would crash it.
    engine::SceneObject& at(const std::string& path) {
        auto* o = rt->find(path, true);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // The event is followed by one frame, so work that a component leaves to its next update is
    // done before the test looks. That frame also counts 0.02 s towards any delay being measured.
    void found(const std::string& name) {
        engine::scriptedTracking(*rt)->found(name);
        rt->frame();
    }
    void lost(const std::string& name) {
        engine::scriptedTracking(*rt)->lost(name);
        rt->frame();
    }
    // Adding 0.5 rounds to the nearest frame, because a quotient such as 0.7 / 0.02 may land just
    // below 35 and would be cut to 34. For example, 1.4 s gives 70 frames and 0.12 s gives 6.
    void seconds(double s) { rt->frames(static_cast<int>(s / 0.02 + 0.5)); }
    std::string cacheFolder() { return at("MainData").getComponent<maindata>()->thumbTexPath; }
};

/// An image target with the handler, the availability check and a renderer of its own.
engine::Json target(const std::string& name, const std::string& children,
                    const std::string& handlerFields = "") {
    // The arguments are pasted in as JSON text: children must be a whole array, and handlerFields
    // a list of fields without a leading comma, which is added here only when there are fields to
    // add.
    return json(R"({"name": ")" + name + R"(", "tag": "marker", "components": [{"type": "ImageTarget"},
        {"type": "DefaultTrackableEventHandlerVestro")" +
                (handlerFields.empty() ? "" : ", " + handlerFields) +
                R"(}, {"type": "checkAvailableAssets"}, {"type": "Renderer"}], "children": )" + children +
                "}");
}

// The least a target needs in these tests: two children, the first of which holds placed content.
// A downloader therefore shows up as a third child, which is what the childCount checks count on.
constexpr const char* kAnchors = R"([{"name": "Anchor"}, {"name": "Turned"}])";

// --- target renaming ---

TEST_F(ContentScene, MarkerListRenamesDirectTaggedTargetsInRecordOrderThenTheComponentLeaves) {
    // The expected names are those of the two direct tagged children, then the tagged one nested
    // under Untagged, then the direct untagged one. The last two must stay Tiger in every case.
    struct Case {
        const char* file; // nullptr: no list file
        std::vector<std::string> names;
    };
    // Records are split by a backtick and hold the old name, then the new one. They apply in
    // order, so Tiger becomes Lion and the next record turns that Lion into Bear. A third field
    // and a trailing backtick do no harm. A record without a comma ends the reading: after "stop"
    // the Rocket_Unlocked record no longer counts. An unknown name, an empty list and an absent
    // file leave all names alone.
    const std::vector<Case> cases = {
        {"Tiger,Lion`Lion,Bear", {"Bear", "Rocket_Unlocked", "Tiger", "Tiger"}},
        {"Rocket_Unlocked,Rocket,extra`", {"Tiger", "Rocket", "Tiger", "Tiger"}},
        {"Tiger,Lion`stop`Rocket_Unlocked,Rocket", {"Lion", "Rocket_Unlocked", "Tiger", "Tiger"}},
        {"Nobody,Lion", {"Tiger", "Rocket_Unlocked", "Tiger", "Tiger"}},
        {"", {"Tiger", "Rocket_Unlocked", "Tiger", "Tiger"}},
        {nullptr, {"Tiger", "Rocket_Unlocked", "Tiger", "Tiger"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        fs::create_directories(dir / "app/StreamingAssets/Resources");
        const fs::path list = dir / "app/StreamingAssets/Resources/markerlist.txt";
        // The cases share one folder, so the list of the case before must go, or the nullptr case
        // would read it. An empty string still writes a file and is a case of its own.
        fs::remove(list);
        if (c.file) {
            ASSERT_TRUE(engine::FileSystem::writeText(list.string(), c.file));
        }
        load(json(R"([
            {"name": "AR", "children": [
                {"name": "Tiger", "tag": "marker"},
                {"name": "Rocket_Unlocked", "tag": "marker"},
                {"name": "Untagged", "children": [{"name": "Tiger", "tag": "marker"}]},
                {"name": "Tiger"}]},
            {"name": "Renamer", "components": [{"type": "getAssetData", "menuAR": "AR"}]}])"));
        rt->frame();
        auto& ar = at("AR");
        std::vector<std::string> got{ar.child(0)->name(), ar.child(1)->name(), ar.child(2)->child(0)->name(),
                                     ar.child(3)->name()};
        EXPECT_EQ(got, c.names);
        EXPECT_EQ(rt->find("Renamer", true), nullptr) << "getAssetData removes its object";
    }
}

// --- tracking handler ---

struct Handler : ContentScene {
    void SetUp() override {
        ContentScene::SetUp();
        engine::Json objects = json(R"([
            {"name": "UI", "children": [
                {"name": "Browse", "active": false, "children": [{"name": "0"}]},
                {"name": "Logo", "active": false}]},
            {"name": "AR", "children": []}])");
        // This target carries four switches for enabled() to report: its own Renderer, the
        // collider on Turned, and the renderer and collider on Hidden. Prepared and Hidden both
        // start inactive but at different child positions, which separates "first child of an
        // anchor" from "any child".
        objects[1]["children"].push_back(target("Print_Unlocked", R"([
            {"name": "Anchor", "children": [{"name": "Prepared", "active": false}]},
            {"name": "Turned", "components": [{"type": "BoxCollider"}], "children": [
                {"name": "Shown"},
                {"name": "Hidden", "active": false, "components": [{"type": "Renderer"}, {"type": "BoxCollider"}]}]}])",
                                                R"("showCat": true, "posCat": 2)"));
        // The name of the second child is what matters here: "cylinder base" makes the handler
        // switch off the target's own renderer.
        objects[1]["children"].push_back(target("Logo_Print",
                                                R"([{"name": "Anchor"}, {"name": "cylinder base"}])",
                                                R"("showCat": true, "posCat": 3)"));
        load(objects, engine::Json::array(),
             json(R"({"browseCategory": "UI/Browse", "logoMorvik": "UI/Logo"})"));
        rt->frame();
    }
    // Collects the enabled flags of renderers and colliders on the object and everything below it,
    // in visiting order. A flag is separate from the object's active state, so a component can be
    // enabled on an inactive object.
    std::vector<bool> enabled(const std::string& path) {
        std::vector<bool> out;
        at(path).visit([&](engine::SceneObject& o) {
            for (auto& c : o.components())
                if (c->typeName() == "Renderer" || c->typeName() == "BoxCollider")
                    out.push_back(c->enabled());
        });
        return out;
    }
};

TEST_F(Handler, FoundShowsChildrenRenderersCollidersAndTheCategoryLostHidesThem) {
    const std::string t = "AR/Print_Unlocked";
    found("Print_Unlocked");
    // The handler has passed the name on without its "_Unlocked" ending.
    EXPECT_EQ(at(t).getComponent<checkAvailableAssets>()->TmpNameFile(), "Print");
    EXPECT_TRUE(at(t + "/Anchor/Prepared").activeSelf()) << "an anchor's inactive first child is shown";
    EXPECT_FALSE(at(t + "/Turned/Hidden").activeSelf()) << "only the first child of an anchor";
    EXPECT_EQ(enabled(t), (std::vector<bool>{true, true, true, true}));
    EXPECT_TRUE(at("UI/Browse").activeSelf());
    // The child was called "0" in the scene. It is renamed to the target's posCat, which is how
    // the chosen category is handed on.
    EXPECT_EQ(at("UI/Browse").child(0)->name(), "2");

    lost("Print_Unlocked");
    EXPECT_EQ(enabled(t), (std::vector<bool>{false, false, false, false})) << "inactive objects included";
    EXPECT_FALSE(at(t + "/Anchor").activeSelf());
    EXPECT_FALSE(at(t + "/Turned").activeSelf());
    EXPECT_FALSE(at("UI/Browse").activeSelf());

    // Losing the target made both anchors inactive, so a second find has to activate them again
    // and not just switch the components back on.
    found("Print_Unlocked");
    EXPECT_TRUE(at(t + "/Anchor").activeSelf());
    EXPECT_TRUE(at(t + "/Turned").activeSelf());
}

TEST_F(Handler, CylinderSecondChildHidesTheTargetsOwnRendererAndCategoryThreeShowsTheLogo) {
    found("Logo_Print");
    EXPECT_FALSE(at("AR/Logo_Print").getComponent<FakeRenderer>()->enabled());
    EXPECT_TRUE(at("UI/Logo").activeSelf());
    EXPECT_FALSE(at("UI/Browse").activeSelf());
    lost("Logo_Print");
    EXPECT_FALSE(at("UI/Logo").activeSelf());
}

// --- per-print behaviours ---

struct Behaviours : ContentScene {
    // Loads a fresh scene with one target. others is the JSON array for otherObject, whose entries
    // are object names or a template reference and whose order matters. Dino starts away from the
    // origin and turned, so a reset is visible, and Brick starts without gravity, so gravity
    // switched on means the wall is falling.
    void build(const std::string& name,
               const std::string& others = R"(["Dino", "Walls", {"template": "Wall"}])") {
        engine::Json objects = json(R"([
            {"name": "Walls"},
            {"name": "Dino", "position": [1, 2, 3], "rotation": [0, 90, 0]},
            {"name": "DinoBrain", "components": [{"type": "dinocontroller"}]},
            {"name": "AR", "children": []}])");
        objects[3]["children"].push_back(target(name, kAnchors, R"("otherObject": )" + others));
        load(
            objects,
            json(
                R"([{"name": "Wall", "children": [{"name": "Brick", "components": [{"type": "Rigidbody", "useGravity": false}, {"type": "BoxCollider"}]}]}])"));
        rt->frame();
    }
    engine::SceneObject& anchor(const std::string& name) { return at("AR/" + name + "/Anchor"); }
    // Looks at the newest child of Walls, so it needs a wall to be there: call it only after
    // found() has built one.
    bool falling() {
        auto& walls = at("Walls");
        auto* wall = walls.child(walls.childCount() - 1);
        return wall->child(0)->getComponent<engine::Rigidbody>()->useGravity();
    }
};

TEST_F(Behaviours, WallFallsOneAndAHalfSecondsAfterFoundWhenContentIsThere) {
    build("Siren_Wagon_Frenzy");
    // Content is under the anchor before the target is found, so no download has to be awaited and
    // the longer delay applies.
    rt->scene().createObject("Content", &anchor("Siren_Wagon_Frenzy"));
    found("Siren_Wagon_Frenzy");
    EXPECT_EQ(at("Walls").childCount(), 1);
    // The two checks bracket the 1.5 s delay: 70 frames stay below it, and 10 more bring the total
    // to 1.6 s.
    seconds(1.4);
    EXPECT_FALSE(falling());
    seconds(0.2);
    EXPECT_TRUE(falling());

    lost("Siren_Wagon_Frenzy");
    found("Siren_Wagon_Frenzy");
    EXPECT_EQ(at("Walls").childCount(), 1) << "the first wall is destroyed, a new one built";
    EXPECT_FALSE(falling());
}

TEST_F(Behaviours, WallWaitsForARunningDownloadThenPointEightSeconds) {
    build("Siren_Wagon_Frenzy");
    // Any third child of the target counts as a running download, so a plain object is enough to
    // play the downloader.
    auto& download = rt->scene().createObject("Download", &at("AR/Siren_Wagon_Frenzy"));
    found("Siren_Wagon_Frenzy");
    // Longer than the 1.5 s delay of the case without a download, so a wall still standing shows
    // that the wait is for the download and not merely for time.
    seconds(2.0);
    EXPECT_FALSE(falling()) << "no fall while the download runs";
    // Content arrives before the download object goes, the order in which a finished download
    // would leave things. Without content the wall would stay up, as the next test shows.
    rt->scene().createObject("Content", &anchor("Siren_Wagon_Frenzy"));
    engine::destroy(download);
    rt->frame();
    // The checks lie on either side of the 0.8 s delay: 35 frames first, then 10 more.
    seconds(0.7);
    EXPECT_FALSE(falling());
    seconds(0.2);
    EXPECT_TRUE(falling());
}

TEST_F(Behaviours, WallStaysWhenNoContentArrived) {
    build("Siren_Wagon_Frenzy");
    found("Siren_Wagon_Frenzy");
    // Well past both delays, with neither content nor a download under the target.
    seconds(3);
    EXPECT_FALSE(falling());
}

TEST_F(Behaviours, EgglingIsResetOnlyForItsExactName) {
    struct Case {
        const char* name;
        bool reset;
    };
    // Both targets end up with the same stripped name, so the different outcome shows that the
    // reset goes by the target's full name. A reset moves Dino to the origin and clears
    // startInteractive.
    for (Case c : {Case{"The_Merry_Eggling", true}, Case{"The_Merry_Eggling_Unlocked", false}}) {
        SCOPED_TRACE(c.name);
        build(c.name, R"(["Dino", "DinoBrain"])");
        found(c.name);
        EXPECT_EQ(at(std::string("AR/") + c.name).getComponent<checkAvailableAssets>()->TmpNameFile(),
                  "The_Merry_Eggling");
        EXPECT_EQ(at("Dino").transform().localPosition() == glm::vec3(0), c.reset);
        EXPECT_EQ(at("DinoBrain").getComponent<FakeDino>()->startInteractive, !c.reset);
    }
}

// --- cache bookkeeping ---

struct Bookkeeping : ContentScene {
    void SetUp() override {
        ContentScene::SetUp();
        engine::Json objects = json(R"([
            {"name": "UI", "children": [{"name": "Offline2", "active": false}]},
            {"name": "AR", "children": []}])");
        objects[1]["children"].push_back(target("Siren_Wagon_Frenzy_Unlocked", kAnchors));
        load(objects, json(R"([{"name": "Loader", "components": [{"type": "downloadContentBundle"}]}])"),
             json(R"({"contentBundleLoader": {"template": "Loader"}, "offlineStatus2": "UI/Offline2"})"));
        rt->frame();
        check = at("AR/Siren_Wagon_Frenzy_Unlocked").getComponent<checkAvailableAssets>();
        // No target is found in these tests, so the name that finding would have set is given by
        // hand.
        check->setTmpNameFile("Siren_Wagon_Frenzy");
    }
    checkAvailableAssets* check = nullptr;
};

TEST_F(Bookkeeping, NewStampDeletesOnlyThisContentsFileOfTheLastStampAndAttachesTheDownloader) {
    // The setting "generation" holds the stamp of the last download. A cached file is named by the
    // lower-case content name, a dollar sign and that stamp.
    engine::Settings::setString("generation", "old1z");
    const std::string mine = cacheFolder() + "siren_wagon_frenzy$old1z";
    const std::string other = cacheFolder() + "the_merry_eggling$old1z";
    ASSERT_TRUE(engine::FileSystem::writeText(mine, "x"));
    ASSERT_TRUE(engine::FileSystem::writeText(other, "x"));
    check->checkdownloadContentBundleUnlocked("http://127.0.0.1:9/a", "new2z");
    EXPECT_FALSE(engine::FileSystem::exists(mine));
    EXPECT_TRUE(engine::FileSystem::exists(other));
    EXPECT_EQ(engine::Settings::getString("generation"), "new2z");
    EXPECT_EQ(at("MainData").getComponent<maindata>()->pathContentBundle, "http://127.0.0.1:9/a");
    auto& t = at("AR/Siren_Wagon_Frenzy_Unlocked");
    // The two anchors and the new downloader, which comes last and carries the content's name.
    ASSERT_EQ(t.childCount(), 3);
    EXPECT_EQ(t.child(2)->name(), "Siren_Wagon_Frenzy");
    EXPECT_NEAR(t.child(2)->transform().localEulerAngles().x, 270.0f, 1e-3);

    // The stamp is now the stored one and the downloader is still attached, so the call must
    // change nothing.
    check->checkdownloadContentBundleUnlocked("http://127.0.0.1:9/a", "new2z");
    EXPECT_EQ(t.childCount(), 3) << "no second downloader while one runs";
}

TEST_F(Bookkeeping, PlacedContentOrAnEmptyNameGetsNoDownloader) {
    auto& t = at("AR/Siren_Wagon_Frenzy_Unlocked");
    // The content's name is in lower case while the stored name is not, so the check for placed
    // content has to match across case.
    rt->scene().createObject("siren_wagon_frenzy", t.child(0));
    check->checkdownloadContentBundleUnlocked("u", "s1z");
    EXPECT_EQ(t.childCount(), 2);
    EXPECT_FALSE(at("UI/Offline2").activeSelf());

    // With the content moved out of the target, the empty name is the only reason left to refuse a
    // downloader. That refusal shows the second offline notice, which the first one did not.
    t.child(0)->child(0)->setParent(nullptr);
    check->setTmpNameFile("");
    check->checkdownloadContentBundleUnlocked("u", "s1z");
    EXPECT_EQ(t.childCount(), 2);
    EXPECT_TRUE(at("UI/Offline2").activeSelf());
}

// --- version label and small helpers ---

TEST_F(ContentScene, VersionLabelShowsAndStoresItsTextAndComposesBuildVersions) {
    rt->app().version = "2.1";
    load(json(R"([
        {"name": "Label", "components": [{"type": "Text"}]},
        {"name": "Version", "components": [{"type": "AppsVersion", "_Staging": "I", "_VersionPentlangAPI": 3,
            "_VersionGetFileAPI": 2, "_VersionText": "v.2.1.3.2.II_15032021", "_UIText": "Label"}]}])"));
    rt->frame();
    EXPECT_EQ(engine::Settings::getString("version"), "v.2.1.3.2.II_15032021");
    EXPECT_EQ(at("Label").getComponent<engine::Text>()->text, "v.2.1.3.2.II_15032021");
    std::tm day{};
    // tm counts years from 1900 and months from 0, so this is 15 March 2021. Noon leaves hours of
    // room on both sides, so a shift in local time cannot move the date.
    day.tm_year = 121, day.tm_mon = 2, day.tm_mday = 15, day.tm_hour = 12;
    EXPECT_EQ(at("Version").getComponent<AppsVersion>()->composeVersion(std::mktime(&day)),
              "v.2.1.3.2.I_15032021");
}

TEST_F(ContentScene, LoadingPanelHidesATenthOfASecondAfterStartAndListRowsFitTheList) {
    load(json(R"([
        {"name": "Panel"},
        {"name": "AR", "components": [{"type": "VirtualDataManager", "LoadingPanel": "Panel"}]},
        {"name": "List", "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [300, 800]},
         "components": [{"type": "GridLayoutGroup"}, {"type": "downloaderlistsize", "y": 0.125}]}])"));
    rt->frame();
    EXPECT_TRUE(at("Panel").activeSelf());
    // Six frames after the first one, which passes 0.1 s. The panel was still visible after that
    // first frame, so it is the delay that hides it.
    seconds(0.12);
    EXPECT_FALSE(at("Panel").activeSelf());
    // A row takes the full list width of 300, and its height is the y share of the list height:
    // 0.125 of 800 is 100.
    auto cell = at("List").getComponent<engine::GridLayoutGroup>()->cellSize;
    EXPECT_FLOAT_EQ(cell.x, 300);
    EXPECT_FLOAT_EQ(cell.y, 100);
}

} // namespace
