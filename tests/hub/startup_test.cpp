// The start-up sequence: the dataset copy, the marker-picture copy, the splash leading to the main
// scene, and the action that goes back to the start-up scene.

#include "hub_world.h"

#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "hub/load_screen.h"
#include "hub/obb_extractor.h"
#include "hub/splash.h"
#include "hub/splash_screen.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using hub_test::HubWorld;
using hub_test::readFile;
using hub_test::writeFile;

namespace {

// The paths are copied when this is built, so a later change to the app's folders doesn't show
// here.
struct Folders {
    fs::path shipped, kept;
    explicit Folders(HubWorld& w)
        : shipped(w.rt().app().streamingAssetsPath), kept(w.rt().app().persistentDataPath) {}
};

/// Runs the dataset copy of a fresh extractor; returns how often its subscriber was called.
int extract(HubWorld& world) {
    // A new object for each call, so that calling this twice in one world behaves like two starts
    // of the program.
    auto& o = world.rt().scene().createObject("Extractor");
    auto& extractor = o.addComponent<ObbExtractor>();
    int calls = 0;
    // The address of the counter serves as the subscriber's key. The callback holds a reference to
    // this local variable, so the extractor has to be gone before the function returns.
    extractor.addOnExtractRunning(&calls, [&calls] { ++calls; });
    extractor.isExtractedObb();
    world.rt().frames(5);
    engine::destroy(o);
    // The destruction takes effect in this frame. Without it the extractor would outlive the
    // counter its callback refers to.
    world.rt().frame();
    return calls;
}

TEST(HubDatasetCopy, CopiesBothFilesInOrderAndOverwritesOnEveryStart) {
    HubWorld world;
    Folders f(world);
    // The length is given because the data contains a zero byte. Built from the literal alone, the
    // string would end after its first byte.
    writeFile(f.shipped / "Trackset" / "VestroPlus.dat", std::string("\x01\x00\x02", 3));
    writeFile(f.shipped / "Trackset" / "VestroPlus.xml", "<dataset/>");
    engine::LogCapture log;
    EXPECT_EQ(extract(world), 1);
    EXPECT_EQ(readFile(f.kept / "Trackset" / "VestroPlus.dat"), std::string("\x01\x00\x02", 3));
    EXPECT_EQ(readFile(f.kept / "Trackset" / "VestroPlus.xml"), "<dataset/>");
    // Comparing all lines proves the order, the .dat file before the .xml file, and that nothing
    // else was logged.
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{
                  "File successfully saved at: " + (f.kept / "Trackset" / "VestroPlus.dat").string(),
                  "File successfully saved at: " + (f.kept / "Trackset" / "VestroPlus.xml").string()}));

    // A changed shipped file stands for an updated package. The second run must replace the copy
    // although one is already there.
    writeFile(f.shipped / "Trackset" / "VestroPlus.xml", "<dataset version=\"2\"/>");
    EXPECT_EQ(extract(world), 1);
    EXPECT_EQ(readFile(f.kept / "Trackset" / "VestroPlus.xml"), "<dataset version=\"2\"/>");
}

// Neither file can be read, but the outcomes differ: the .dat file has no earlier copy and is
// reported as a failure, while the .xml file has one, which is kept. The subscriber is still
// called once, so whatever waits for it isn't held up.
TEST(HubDatasetCopy, AnUnreadableFileKeepsTheEarlierCopyAndTheSequenceGoesOn) {
    HubWorld world;
    Folders f(world);
    writeFile(f.shipped / "Trackset" / "VestroPlus.xml", "<dataset/>");
    writeFile(f.kept / "Trackset" / "VestroPlus.xml", "<old/>");
    // Written and removed again, so that the shipped Trackset folder exists but holds neither
    // file.
    fs::remove(f.shipped / "Trackset" / "VestroPlus.xml");
    engine::LogCapture log;
    EXPECT_EQ(extract(world), 1);
    EXPECT_EQ(readFile(f.kept / "Trackset" / "VestroPlus.xml"), "<old/>");
    EXPECT_FALSE(fs::exists(f.kept / "Trackset" / "VestroPlus.dat"));
    EXPECT_TRUE(log.hasLine("Failure!! - File does not exist at: " +
                            (f.kept / "Trackset" / "VestroPlus.dat").string()));
    EXPECT_TRUE(
        log.hasLine("Kept the earlier copy at: " + (f.kept / "Trackset" / "VestroPlus.xml").string()));
    EXPECT_TRUE(log.contains("ObbExtractor: could not read file://"));
}

// Each creation overwrites the static instance, so with several extractors the newest one is
// found.
TEST(HubDatasetCopy, TheLastCreatedExtractorIsTheInstance) {
    HubWorld world;
    auto& a = world.rt().scene().createObject("A").addComponent<ObbExtractor>();
    EXPECT_EQ(ObbExtractor::instance.get(), &a);
    auto& b = world.rt().scene().createObject("B").addComponent<ObbExtractor>();
    EXPECT_EQ(ObbExtractor::instance.get(), &b);
    // Without subscribers the copy just ends.
    b.isExtractedObb();
    world.rt().frames(5);
}

// Only .jpg files directly in the shipped folder are copied: neither the .png file nor the picture
// in the subfolder arrives. A picture is copied only if the target has none of that name, unlike
// the dataset files, which are overwritten.
TEST(HubMarkerPictures, CopiesMissingPicturesOnly) {
    HubWorld world;
    Folders f(world);
    writeFile(f.shipped / "VestroPlus" / "Siren.jpg", "siren");
    writeFile(f.shipped / "VestroPlus" / "Wagon.jpg", "wagon");
    writeFile(f.shipped / "VestroPlus" / "notes.png", "png");
    writeFile(f.shipped / "VestroPlus" / "old" / "Deep.jpg", "deep");
    engine::LogCapture log;
    auto& copier = world.rt().scene().createObject("Copier");
    copier.addComponent<SplashScreen>();
    world.rt().frames(6);
    // The count covers only the pictures that qualify: Siren and Wagon, but not notes.png or
    // old/Deep.jpg.
    EXPECT_TRUE(log.hasLine("2 => " + (f.shipped / "VestroPlus").string()));
    EXPECT_EQ(readFile(f.kept / "VestroPlus" / "Siren.jpg"), "siren");
    EXPECT_EQ(readFile(f.kept / "VestroPlus" / "Wagon.jpg"), "wagon");
    EXPECT_FALSE(fs::exists(f.kept / "VestroPlus" / "notes.png"));
    EXPECT_FALSE(fs::exists(f.kept / "VestroPlus" / "old"));

    // Next start: a copy that is there is never refreshed; a newly shipped picture is copied.
    writeFile(f.kept / "VestroPlus" / "Siren.jpg", "edited");
    writeFile(f.shipped / "VestroPlus" / "Ball.jpg", "ball");
    engine::destroy(copier);
    world.rt().frame();
    // A new component in the same world plays the part of the next start.
    world.rt().scene().createObject("Copier").addComponent<SplashScreen>();
    world.rt().frames(6);
    EXPECT_EQ(readFile(f.kept / "VestroPlus" / "Siren.jpg"), "edited");
    EXPECT_EQ(readFile(f.kept / "VestroPlus" / "Ball.jpg"), "ball");
}

TEST(HubMarkerPictures, AnUnlistableFolderEndsTheCopy) {
    HubWorld world;
    // A path inside an application package is no folder the file system can list. The copy ends
    // with a log line, and the target folder is created all the same.
    world.rt().app().streamingAssetsPath = "jar:file:///data/app/vestro.apk!/assets";
    engine::LogCapture log;
    world.rt().scene().createObject("Copier").addComponent<SplashScreen>();
    world.rt().frames(3);
    EXPECT_TRUE(log.contains("SplashScreen: no marker pictures copied"));
    EXPECT_TRUE(fs::is_directory(fs::path(world.rt().app().persistentDataPath) / "VestroPlus"));
}

// A start-up scene and a main scene in a scene folder of the test's own.
class SplashTest : public ::testing::Test {
  protected:
    // The start-up scene has the extractor, the splash with its animator and a bar at fill 0. The
    // main scene has only an object to recognise it by. Both dataset files are shipped so that the
    // copy can succeed, and everything is written before the first scene loads.
    void SetUp() override {
        scenes = world.dir() / "scenes";
        writeFile(scenes / "loadScreen.scene.json", R"({"name": "loadScreen", "objects": [
            {"name": "Extractor", "components": [ {"type": "ObbExtractor"} ]},
            {"name": "Splash", "components": [
                {"type": "Animator", "controller": {"name": "splash",
                    "parameters": [ {"name": "play", "type": "bool", "default": false} ],
                    "layers": [ {"name": "Base Layer", "states": [ {"name": "idle"} ]} ] } },
                {"type": "splash", "popImage": "Splash/Bar", "animator": "Splash"} ],
              "children": [ {"name": "Bar", "components": [ {"type": "Image", "fillAmount": 0} ]} ]} ]})");
        writeFile(scenes / "vestro.scene.json", R"({"name": "vestro", "objects": [ {"name": "MainData"} ]})");
        writeFile(world.rt().app().streamingAssetsPath + "/Trackset/VestroPlus.dat", "dat");
        writeFile(world.rt().app().streamingAssetsPath + "/Trackset/VestroPlus.xml", "xml");
        world.rt().setSceneFolder(scenes.string());
        world.rt().loadSceneNow("loadScreen");
    }
    // Searches inactive objects too, because the splash ends up switched off once the main scene
    // is there.
    engine::SceneObject* splashObject() { return world.rt().find("Splash", true); }

    HubWorld world;
    fs::path scenes;
};

// Five seconds are well beyond the 1 s wait of the splash, so its timing alone doesn't lead on.
// The animation starts without load(), but the missing Trackset folder shows that the copy
// doesn't.
TEST_F(SplashTest, WithoutLoadTheMainSceneNeverLoads) {
    world.runSeconds(5);
    EXPECT_EQ(world.rt().scene().name(), "loadScreen");
    ASSERT_NE(splashObject(), nullptr);
    EXPECT_TRUE(splashObject()->getComponent<engine::Animator>()->getBool("play"));
    EXPECT_FALSE(fs::exists(fs::path(world.rt().app().persistentDataPath) / "Trackset"));
}

// load() starts a chain: the dataset copy, a wait of one second, then the change of scene. The
// splash survives that change, which is why the pointer to its bar can still be read at the end.
TEST_F(SplashTest, LoadCopiesWaitsAndLeavesTheSplashInactiveInTheMainScene) {
    world.rt().frame();
    auto* s = splashObject()->getComponent<splash>();
    auto* bar = world.rt().find("Splash/Bar", true)->getComponent<engine::Image>();
    s->load();
    // Enough frames for both files. The .xml file is copied last, so its presence means that the
    // copy is complete.
    world.rt().frames(10);
    EXPECT_TRUE(fs::exists(fs::path(world.rt().app().persistentDataPath) / "Trackset" / "VestroPlus.xml"));
    world.runSeconds(0.8); // still inside the 1 s wait
    EXPECT_EQ(world.rt().scene().name(), "loadScreen");
    EXPECT_EQ(bar->fillAmount(), 0.0f);

    // Loading the scene may take real time, so the loop polls with short pauses. The limit of 500
    // rounds turns a load that never comes into a failed check instead of a hang.
    for (int i = 0; i < 500 && world.rt().scene().name() != "vestro"; ++i) {
        world.rt().frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    world.rt().frame();
    EXPECT_EQ(world.rt().scene().name(), "vestro");
    ASSERT_NE(world.rt().find("MainData"), nullptr);
    ASSERT_NE(splashObject(), nullptr) << "the splash is kept, not destroyed";
    EXPECT_FALSE(splashObject()->activeSelf());
    // The persistent scene outlives a change of scene, which is what keeps the splash and its
    // children alive.
    EXPECT_EQ(splashObject()->scene(), &world.rt().persistentScene());
    EXPECT_EQ(bar->fillAmount(), 1.0f);
}

TEST_F(SplashTest, LoadScreenGoesBackToTheStartupScene) {
    world.rt().loadSceneNow("vestro");
    // The component belongs to the main scene and goes away with it, so it isn't used after the
    // frame below.
    auto& back = world.rt().scene().createObject("Back").addComponent<loadScreen>();
    back.LoadStart();
    EXPECT_EQ(world.rt().scene().name(), "vestro"); // at the end of the frame
    world.rt().frame();
    EXPECT_EQ(world.rt().scene().name(), "loadScreen");
    // The object from the scene file shows that the scene's content was loaded, not just its name
    // set.
    EXPECT_NE(world.rt().find("Extractor"), nullptr);
}

} // namespace
