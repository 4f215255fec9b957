// The hub on a small main scene: creation, screens, category and page, products, favourites, sound,
// the AR view, turning content, touches, links, and a scene that leaves references empty.

#include "hub_world.h"

#include "engine/audio/audio_system.h"
#include "hub/maindata.h"
#include "platform/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using hub_test::HubWorld;
using hub_test::readFile;
using hub_test::writeFile;

namespace {

/// Half a second of a quiet 440 Hz tone, 16-bit mono at 8 kHz.
void writeWav(const fs::path& p) {
    // 4000 samples at 8000 per second make the half second. Each sample takes 2 bytes, so the data
    // chunk holds 8000 bytes.
    const int rate = 8000, samples = 4000;
    std::ofstream out(p, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out << "RIFF";
    // The RIFF size counts what follows the size field itself: 36 bytes of header and 8000 of
    // data, so 8036 in a file of 8044 bytes.
    u32(36 + samples * 2);
    out << "WAVEfmt ";
    // The format chunk is 16 bytes long: PCM, one channel, 8000 Hz, 16000 bytes per second, 2
    // bytes per sample frame, 16 bits.
    u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
    out << "data";
    u32(samples * 2);
    // The phase step is 2π × 440 / 8000 ≈ 0.3456 radians. The peak of 3000 out of 32767 keeps the
    // tone quiet.
    for (int i = 0; i < samples; ++i)
        u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(3000 * std::sin(i * 0.3456))));
}

// googletest builds a new fixture for each test, so every test starts with a freshly loaded main
// scene in a world of its own. Only static members of the hub outlive a test.
class MaindataTest : public ::testing::Test {
  protected:
    explicit MaindataTest(engine::Platform p = engine::Platform::Android) : world(p) {}
    void SetUp() override {
        world.load(hub_test::mainSceneJson());
        hub = world.rt().find("MainData")->getComponent<maindata>();
        // A fatal failure here keeps the test body from running, so the tests can use the pointer
        // without checking it again.
        ASSERT_NE(hub, nullptr);
    }
    // The lookup also finds inactive objects, which the tests need for hidden screens. A path that
    // isn't there throws with its name, and googletest reports that as a failure of the running
    // test.
    engine::SceneObject& obj(const std::string& path) {
        auto* o = world.rt().find(path, true);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    bool active(const std::string& path) { return obj(path).activeInScene(); }

    HubWorld world;
    // Not owned: it points into the loaded scene. After world.restart() it must not be used, and
    // the new hub has to be looked up again.
    maindata* hub = nullptr;
};

// No hub method is called before these checks: they all describe the state that loading the scene
// in SetUp leaves.
TEST_F(MaindataTest, CreationPublishesTheHubAndSetsUp) {
    EXPECT_EQ(maindata::current.get(), hub);
    EXPECT_EQ(engine::find("MainData")->getComponent<maindata>(), hub);
    EXPECT_TRUE(active("Canvas/Menu 0")); // inactive in the file
    EXPECT_EQ(hub->brand, "1");
    // The trailing slash belongs to the value. The brand "1" checked above is also the digit in
    // the favourites file name, loved1.txt.
    EXPECT_EQ(hub->thumbTexPath, world.rt().app().persistentDataPath + "/Resources/");
    EXPECT_TRUE(fs::is_directory(hub->thumbTexPath));
    EXPECT_FALSE(hub->offline);
    EXPECT_FALSE(hub->isArViewOpen());
}

// A temporary file's name carries the process id of its writer, as in ".p7.pent.<pid>.0.tmp". The
// start-up cleanup goes by that id: files of an ended process go, files of a live one stay.
TEST_F(MaindataTest, AStartRemovesWhatWritersKilledHalfwayLeftBehind) {
    // A forked child that ends at once supplies an id that was real and is now unused. It has to
    // be waited for, because an ended child that isn't reaped keeps its place in the process
    // table.
    pid_t child = ::fork();
    // _exit rather than exit, so that the child neither flushes output buffers copied from the
    // parent nor runs its exit handlers.
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0); // a writer that has ended
    // Copied before the restart below, after which the hub they are read from is gone.
    const std::string dead = std::to_string(child), mine = std::to_string(::getpid());
    const fs::path cache = hub->thumbTexPath, persistent = world.rt().app().persistentDataPath;
    fs::create_directories(cache / "Product" / "7");
    fs::create_directories(persistent / "Trackset");
    // One file lies at the top of the cache, one two folders down and one outside the cache in
    // Trackset, so the cleanup must descend into subfolders and cover both places.
    const std::vector<fs::path> stale = {cache / (".AllData0catb1.txt." + dead + ".3.tmp"),
                                         cache / "Product" / "7" / (".p7.pent." + dead + ".0.tmp"),
                                         persistent / "Trackset" / (".VestroPlus.dat." + dead + ".1.tmp")};
    const fs::path running = cache / (".loved1.txt." + mine + ".9.tmp");
    for (const auto& p : stale)
        writeFile(p, "half a file");
    writeFile(running, "being written");
    // Capturing starts before the second load, because the cleanup logs while the scene is being
    // created.
    engine::LogCapture log;
    world.restart();
    world.load(hub_test::mainSceneJson());
    for (const auto& p : stale)
        EXPECT_FALSE(fs::exists(p)) << p;
    EXPECT_TRUE(fs::exists(running)) << "a running writer's temporary stays";
    // Two, not three: the Trackset file lies outside the cache folder named in this line, so it
    // isn't part of this count.
    EXPECT_TRUE(log.contains("maindata: removed 2 unfinished temporary files from " + cache.string()));
}

// Every option runs once with all screens off and once with all on. Only the two runs together
// tell a screen that is set from one that is left alone, since a single start state could match by
// chance.
TEST_F(MaindataTest, OpenMenuStates) {
    // Per option: menu 1 … 6, pagination; '+' on, '-' off, '=' unchanged; then the loader copied.
    struct Case {
        int option;
        bool favorite;
        const char* screens;
        const char* loader;
    };
    // Reading {1, true, "-+++--=", "FavLoader"}: Menu 1 off, Menus 2 to 4 on, Menus 5 and 6 off,
    // the pagination left as it was, and one FavLoader copied. Options 4 and -1 change no screen
    // and copy no loader.
    const Case cases[] = {
        {0, false, "+--==-=", ""},         {0, true, "+--==-=", ""},  {1, false, "-+++--=", "ListLoader"},
        {1, true, "-+++--=", "FavLoader"}, {2, false, "-+++--+", ""}, {2, true, "-+++--+", "FavLoader"},
        {3, false, "-++--+-", ""},         {3, true, "-++--+-", ""},  {4, false, "=======", ""},
        {-1, true, "=======", ""},
    };
    const std::string paths[] = {"Canvas/Menu 1", "Canvas/Menu 2", "Canvas/Menu 3",           "Canvas/Menu 4",
                                 "Canvas/Menu 5", "Canvas/Menu 6", "Canvas/Menu 2/Pagination"};
    for (const auto& c : cases) {
        for (bool before : {false, true}) {
            for (auto& p : paths)
                obj(p).setActive(before);
            // Loader copies pile up over the cases, so each case compares the counts from before
            // and after its own call.
            const int lists = world.countTop("ListLoader"), favs = world.countTop("FavLoader");
            hub->favorite = c.favorite;
            hub->openMenu(c.option);
            for (int i = 0; i < 7; ++i) {
                bool want = c.screens[i] == '=' ? before : c.screens[i] == '+';
                EXPECT_EQ(obj(paths[i]).activeSelf(), want)
                    << "option " << c.option << " favorite " << c.favorite << " start " << before << ": "
                    << paths[i];
            }
            // Made a std::string because comparing two const char* with == would compare
            // addresses, not text.
            const std::string loader = c.loader;
            EXPECT_EQ(world.countTop("ListLoader") - lists, loader == "ListLoader" ? 1 : 0)
                << "option " << c.option;
            EXPECT_EQ(world.countTop("FavLoader") - favs, loader == "FavLoader" ? 1 : 0)
                << "option " << c.option;
        }
    }
}

// The dropdown's value picks the list: 0 is all products, 1 the favourites, and from 2 on the
// category at index value - 2. A loader is copied whenever the list changes, and also for value 0
// when all products are already shown.
TEST_F(MaindataTest, ChangeCategoryValues) {
    struct Case {
        const char* what;
        bool favorite;
        const char* filter;
        int page;
        int value;
        bool wantFavorite;
        const char* wantFilter;
        int wantPage;
        const char* loader;
    };
    // The page goes back to 0 with every reload. Choosing the category already shown keeps page 3
    // and loads nothing, yet still leaves the favourites. Value 4 has no id, so filter, page and
    // favourite flag all stay.
    const Case cases[] = {
        {"favourites", false, "c7", 2, 1, true, "", 0, "FavLoader"},
        {"all products always reload", false, "", 2, 0, false, "", 0, "ListLoader"},
        {"all products from the favourites", true, "c7", 1, 0, false, "", 0, "ListLoader"},
        {"a new category", true, "", 3, 2, false, "c7", 0, "ListLoader"},
        {"the category already shown", true, "c7", 3, 2, false, "c7", 3, ""},
        {"another category", false, "c7", 1, 3, false, "c9", 0, "ListLoader"},
        {"an entry without id", true, "c7", 1, 4, false, "c7", 1, ""},
    };
    // With two ids, value 2 means "c7", value 3 means "c9", and value 4 is one past the end.
    hub->categoriesId = {"c7", "c9"};
    auto& dropdown = *obj("Canvas/Menu 3/Category").getComponent<engine::Dropdown>();
    for (const auto& c : cases) {
        hub->favorite = c.favorite;
        hub->filterCategory = c.filter;
        hub->page = c.page;
        // Set without notifying, so that no listener reacts to the new value and the explicit call
        // below is the only one counted.
        dropdown.setValueWithoutNotify(c.value);
        const int lists = world.countTop("ListLoader"), favs = world.countTop("FavLoader");
        hub->changeCategory();
        EXPECT_EQ(hub->favorite, c.wantFavorite) << c.what;
        EXPECT_EQ(hub->filterCategory, c.wantFilter) << c.what;
        EXPECT_EQ(hub->page, c.wantPage) << c.what;
        const std::string loader = c.loader;
        EXPECT_EQ(world.countTop("ListLoader") - lists, loader == "ListLoader" ? 1 : 0) << c.what;
        EXPECT_EQ(world.countTop("FavLoader") - favs, loader == "FavLoader" ? 1 : 0) << c.what;
    }
}

// Labels count pages from 1 and the hub from 0, so "3" leads to page 2. The list reloads only if
// that differs from the current page.
TEST_F(MaindataTest, PageButtonGoesToTheLabelledPage) {
    auto& label = *obj("Canvas/PageLabel").getComponent<engine::Text>();
    struct Case {
        const char* text;
        int page;
        int wantPage;
        bool loads;
    };
    // " 2 " shows that surrounding blanks are accepted. "1" on page 0 and "3" on page 2 name the
    // page already shown. "abc" and the empty text are no numbers, so the page stays as it was.
    const Case cases[] = {{"3", 0, 2, true},  {"1", 0, 0, false},   {" 2 ", 0, 1, true},
                          {"3", 2, 2, false}, {"abc", 0, 0, false}, {"", 1, 1, false}};
    for (const auto& c : cases) {
        label.text = c.text;
        hub->page = c.page;
        // Switched off first, so that finding it on afterwards proves the call went through
        // openMenu(1).
        obj("Canvas/Menu 4").setActive(false);
        const int lists = world.countTop("ListLoader");
        engine::LogCapture log;
        hub->pageButton(&label);
        EXPECT_EQ(hub->page, c.wantPage) << "'" << c.text << "'";
        EXPECT_EQ(world.countTop("ListLoader") - lists, c.loads ? 1 : 0) << "'" << c.text << "'";
        EXPECT_EQ(active("Canvas/Menu 4"), c.loads) << "'" << c.text << "'"; // openMenu(1) shows the list
        if (std::string(c.text) == "abc") {
            EXPECT_TRUE(log.contains("'abc' on 'Canvas/PageLabel' is not a decimal"));
        }
    }
}

// The product id is the name of the button object. The whole name must be decimal: "12a" is
// refused although a lenient parser such as std::stoi would read 12 from it.
TEST_F(MaindataTest, ViewContentOpensADecimalProductOnly) {
    auto& button = world.rt().scene().createObject("12", &obj("Canvas/Menu 4"));
    hub->viewContent(&button);
    EXPECT_EQ(hub->posData, 12);
    EXPECT_EQ(hub->productID, "12");
    EXPECT_FALSE(active("Canvas/Menu 2/Pagination"));
    // Menu 5 is the product's screen. None of the options tried in OpenMenuStates switches it on.
    EXPECT_TRUE(active("Canvas/Menu 5"));
    EXPECT_FALSE(obj("Canvas/Menu 4").activeSelf());
    EXPECT_EQ(world.countTop("DetailLoader"), 1);

    // Switched on again, so that its staying on shows that the refused call left the screens
    // alone.
    obj("Canvas/Menu 4").setActive(true);
    auto& bad = world.rt().scene().createObject("12a", &obj("Canvas/Menu 4"));
    engine::LogCapture log;
    hub->viewContent(&bad);
    EXPECT_TRUE(log.contains("'Canvas/Menu 4/12a' is not named by a decimal product id"));
    EXPECT_EQ(hub->productID, "12");
    EXPECT_EQ(hub->posData, 12);
    EXPECT_TRUE(obj("Canvas/Menu 4").activeSelf());
    EXPECT_EQ(world.countTop("DetailLoader"), 1);
}

// Of the arguments tried, 0 asks for the next product, while 1 and -3 both ask for the previous
// one.
TEST_F(MaindataTest, NextObjAndBrandButton) {
    const std::pair<int, const char*> cases[] = {{0, "next"}, {1, "prev"}, {-3, "prev"}};
    // Each call copies one more DetailLoader and the earlier copies stay, so the expected total
    // grows by one per case.
    int copies = 0;
    for (auto [arg, want] : cases) {
        hub->nextObj(arg);
        EXPECT_EQ(hub->actionView, want) << arg;
        EXPECT_EQ(world.countTop("DetailLoader"), ++copies);
    }
    auto& dropdown = *obj("Canvas/Menu 3/Category").getComponent<engine::Dropdown>();
    // Starts on a category, so that the return to 0, all products, is visible after the brand
    // changes. The new brand is the name of the button object.
    dropdown.setValueWithoutNotify(3);
    auto& brand = world.rt().scene().createObject("7");
    hub->brandButton(&brand);
    EXPECT_EQ(hub->brand, "7");
    EXPECT_EQ(dropdown.value(), 0);
}

// The file begins with "ft" and holds "f<id>t$#$" for each favourite in the order added. The f and
// t around an id keep product 1 from matching inside 12, which is why the test uses these two ids
// together.
TEST_F(MaindataTest, FavouriteToggleRoundTripsThroughTheFile) {
    const fs::path file = fs::path(hub->thumbTexPath) / "loved1.txt";
    auto toggle = [&](const std::string& id) {
        hub->productID = id;
        // The toggle runs as a task over several frames. The handle is kept to make sure the task
        // has ended before the file is read.
        auto task = hub->lovedBtn();
        world.rt().frames(2);
        EXPECT_FALSE(task.isRunning());
        return readFile(file);
    };
    // The first toggle starts without a file and creates it, head included.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(toggle("12"), "ftf12t$#$");
    EXPECT_FALSE(obj("Canvas/Menu 5/Loved/NotLoved").activeSelf());
    EXPECT_TRUE(obj("Canvas/Menu 5/Loved/IsLoved").activeSelf());
    EXPECT_EQ(toggle("1"), "ftf12t$#$f1t$#$");
    EXPECT_EQ(toggle("12"), "ftf1t$#$");
    EXPECT_TRUE(obj("Canvas/Menu 5/Loved/NotLoved").activeSelf());
    EXPECT_FALSE(obj("Canvas/Menu 5/Loved/IsLoved").activeSelf());
    // Removing the last favourite leaves the bare head, not an empty file. The next test shows
    // that the two are treated differently.
    EXPECT_EQ(toggle("1"), "ft");

    hub->brand = "3";             // another brand has a list of its own
    // The helper still reads loved1.txt, which keeps its "ft" while the toggle writes to
    // loved3.txt.
    EXPECT_EQ(toggle("1"), "ft"); // loved1.txt untouched
    EXPECT_EQ(readFile(fs::path(hub->thumbTexPath) / "loved3.txt"), "ftf1t$#$");
}

TEST_F(MaindataTest, FavouriteToggleLeavesFileAndLookOnAFailedOrEmptyRead) {
    const fs::path file = fs::path(hub->thumbTexPath) / "loved1.txt";
    hub->productID = "5";
    // An empty file lacks even the "ft" head. It is taken as a read without a result, so nothing
    // is added and the heart keeps its look.
    writeFile(file, "");
    (void)hub->lovedBtn();
    world.rt().frames(2);
    EXPECT_EQ(readFile(file), "");
    EXPECT_TRUE(obj("Canvas/Menu 5/Loved/NotLoved").activeSelf());
    EXPECT_FALSE(obj("Canvas/Menu 5/Loved/IsLoved").activeSelf());

    writeFile(file, "ftf5t$#$");
    // This makes the read fail while loved1.txt itself still lists product 5. Had the read worked,
    // the toggle would have removed the entry and left "ft".
    hub->offlinePath = "file:///no/such/folder/";
    engine::LogCapture log;
    (void)hub->lovedBtn();
    world.rt().frames(2);
    EXPECT_EQ(readFile(file), "ftf5t$#$");
    EXPECT_FALSE(obj("Canvas/Menu 5/Loved/IsLoved").activeSelf());
    EXPECT_TRUE(log.contains("maindata.lovedBtn:"));
}

TEST_F(MaindataTest, SoundOnOffMutesEverySourceUnderTheMainRoot) {
    // The argument true includes inactive objects. Without it the source on the inactive one would
    // be missed here.
    auto sources = obj("Canvas/Menu 0").getComponentsInChildren<engine::AudioSource>(true);
    ASSERT_EQ(sources.size(), 2u); // one of them on an inactive object
    auto* listener = obj("Canvas/Menu 0").getComponent<engine::AudioListener>();
    const fs::path wav = world.dir() / "tick.wav";
    writeWav(wav);
    sources[0]->setClip(engine::AudioSystem::of(world.rt()).loadClip(wav.string()));
    // Looped, so that the half-second clip can't run out before the isPlaying check further down.
    sources[0]->setLoop(true);
    auto& button = obj("Canvas/Menu 0/SoundBtn");
    // One digit per child of the button, in child order, 1 for switched on.
    auto shown = [&] {
        std::string s;
        for (int i = 0; i < button.childCount(); ++i)
            s += button.child(i)->activeSelf() ? '1' : '0';
        return s;
    };
    hub->soundOnOff(&button.transform());
    EXPECT_TRUE(hub->isMuted());
    // Muting acts on three things at once: the mute flag, the volume and the enabled state.
    // Unmuting has to undo all three, or a source would stay silent.
    for (auto* s : sources) {
        EXPECT_TRUE(s->mute());
        EXPECT_EQ(s->volume(), 0.0f);
        EXPECT_FALSE(s->enabled());
    }
    EXPECT_FALSE(listener->enabled());
    // Muted gives 101101 and audible 110110: the second and third child swap, as do the fifth and
    // sixth, while the first and fourth stay on.
    EXPECT_EQ(shown(), "101101");

    hub->soundOnOff(&button.transform());
    EXPECT_FALSE(hub->isMuted());
    for (auto* s : sources) {
        EXPECT_FALSE(s->mute());
        EXPECT_EQ(s->volume(), 1.0f);
        EXPECT_TRUE(s->enabled());
    }
    EXPECT_TRUE(sources[0]->isPlaying()); // the active one plays again
    EXPECT_TRUE(listener->enabled());
    EXPECT_EQ(shown(), "110110");
}

// Each call of createAR flips between the menus and the AR view. The first opening also shows
// Canvas/Menu 9 and stores "muncul" as 1, and later openings read that value and leave the
// instructions hidden.
TEST_F(MaindataTest, CreateArTogglesAndShowsTheInstructionsOnlyOnce) {
    // Added to the scene so that closing the view can be seen to switch it off.
    auto& cancel = world.rt().scene().createObject("popUpCancel");
    hub->createAR(0);
    EXPECT_TRUE(hub->isArViewOpen());
    EXPECT_FALSE(active("Canvas/Menu 0"));
    EXPECT_TRUE(active("AR View"));
    EXPECT_FALSE(active("Instruction2"));
    EXPECT_TRUE(obj("AR View/TextHead").getComponent<engine::Text>()->enabled());
    EXPECT_TRUE(active("Canvas/Menu 9"));
    EXPECT_EQ(world.settings().getInt("muncul"), 1);
    // Switched on by hand, so that the second opening can be seen to hide it.
    obj("Canvas/Offline2").setActive(true);

    hub->createAR(1);
    EXPECT_FALSE(hub->isArViewOpen());
    EXPECT_TRUE(active("Canvas/Menu 0"));
    EXPECT_FALSE(active("AR View"));
    EXPECT_FALSE(cancel.activeSelf());

    // Hidden by hand, because only a hidden Menu 9 can show that the next opening doesn't bring it
    // back.
    obj("Canvas/Menu 9").setActive(false);
    hub->createAR(0);
    EXPECT_FALSE(active("Canvas/Offline2"));
    EXPECT_FALSE(active("Canvas/Menu 9"));

    // A new start keeps the stored "muncul": still no instructions.
    world.restart();
    world.load(hub_test::mainSceneJson());
    // Looked up anew: the fixture's hub pointer belongs to the scene from before the restart.
    auto* again = world.rt().find("MainData")->getComponent<maindata>();
    again->createAR(0);
    EXPECT_FALSE(world.rt().find("Canvas/Menu 9", true)->activeSelf());
}

// The two lists run in parallel: entry i of listObjectRotate is the content shown on the marker at
// entry i of listMarkerRotate. A call moves the content from the marker's first child to its
// second, and the next call moves it back.
TEST_F(MaindataTest, Rotate90DegreeSkipsDestroyedContent) {
    auto& a = obj("AR View/Target A");
    auto& b = obj("AR View/Target B");
    auto& first = world.rt().scene().createObject("Rocket", a.child(0));
    // An offset and a scale other than the defaults, so that the reset to 0 and 1 under the new
    // parent is visible.
    first.transform().setLocalPosition({1, 2, 3});
    first.transform().setLocalScale({4, 4, 4});
    auto& second = world.rt().scene().createObject("Snowman", b.child(0));
    hub->listObjectRotate = {first.transform(), second.transform()};
    hub->listMarkerRotate = {a.transform(), b.transform()};
    engine::destroy(second);
    // This frame carries out the destruction, so the second entry refers to an object that is gone
    // when the lists are walked.
    world.rt().frame();

    hub->rotate90degree();
    EXPECT_TRUE(hub->rotated);
    EXPECT_EQ(first.parent(), a.child(1));
    EXPECT_EQ(first.transform().localPosition(), glm::vec3(0));
    EXPECT_EQ(first.transform().localScale(), glm::vec3(1));
    // The entry of the destroyed content is skipped, not erased. Erasing it from one list alone
    // would shift the pairs.
    EXPECT_EQ(hub->listObjectRotate.size(), 2u);
    EXPECT_EQ(hub->listMarkerRotate.size(), 2u);

    hub->rotate90degree();
    EXPECT_FALSE(hub->rotated);
    EXPECT_EQ(first.parent(), a.child(0));
}

TEST_F(MaindataTest, SingleTouchCountsOnlyWhileTheArViewIsOpen) {
    auto& in = world.rt().input();
    // The counter is static and outlives a test, so it gets a known value here. 5 shows both that
    // a touch leaves it alone with the view closed and that a touch resets it to 0 with the view
    // open.
    maindata::touchCount = 5;
    in.touchBegin(0, {10, 10});
    world.rt().frame();
    EXPECT_FALSE(maindata::touchBoolean);
    EXPECT_EQ(maindata::touchCount, 5);
    in.touchEnd(0);
    world.rt().frame();

    hub->createAR(0);
    in.touchBegin(0, {10, 10});
    world.rt().frame();
    EXPECT_TRUE(maindata::touchBoolean);
    EXPECT_EQ(maindata::touchCount, 0);
    in.touchBegin(1, {50, 50}); // a second finger changes nothing
    world.rt().frame();
    EXPECT_TRUE(maindata::touchBoolean);
    // The second finger goes first, so the last check depends on lifting the first finger alone.
    in.touchEnd(1);
    world.rt().frame();
    in.touchEnd(0);
    world.rt().frame();
    EXPECT_FALSE(maindata::touchBoolean);
}

TEST_F(MaindataTest, LinksOpenOnlyForHttpAndHttps) {
    std::vector<std::string> opened;
    // Replaces the platform's opener, so no browser starts and the addresses are recorded in call
    // order.
    world.rt().app().urlOpener = [&](const std::string& u) { opened.push_back(u); };
    engine::LogCapture log;
    hub->openlink("javascript:alert(1)");
    hub->openlink("file:///etc/passwd");
    hub->linksite = "https://shop.example/p/12";
    hub->openSiteLink();
    hub->openlink("http://shop.example/");
    // The comparison is exact, so it also proves that the two refused addresses never reached the
    // opener.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://shop.example/p/12", "http://shop.example/"}));
    EXPECT_TRUE(log.contains("javascript:alert(1)"));
}

TEST_F(MaindataTest, SmallShowHideActions) {
    auto& panel = world.rt().scene().createObject("Panel");
    hub->closeBtn(&panel);
    EXPECT_FALSE(panel.activeSelf());
    hub->openBtn(&panel);
    EXPECT_TRUE(panel.activeSelf());
    hub->deactiveObj(&panel);
    EXPECT_FALSE(panel.activeSelf());
    hub->destroyBtn(&panel);
    world.rt().frame();
    // Searches inactive objects too. The panel was hidden just before, so a search of active ones
    // couldn't tell hidden from destroyed.
    EXPECT_EQ(world.rt().find("Panel", true), nullptr);
}

// Doesn't use the fixture, because its scene must have a hub with nothing assigned. Reaching the
// end is part of the check: each call meets an empty reference or a null argument, logs it and
// returns.
TEST(MaindataSetup, EmptyReferencesAreLoggedNotFatal) {
    HubWorld world;
    world.load(engine::Json::parse(R"({"name": "bare", "objects": [ { "name": "MainData",
        "components": [ { "type": "maindata" } ] }, { "name": "7" } ]})"));
    auto* hub = world.rt().find("MainData")->getComponent<maindata>();
    engine::LogCapture log;
    hub->openMenu(1);
    hub->changeCategory();
    // The object is named by a decimal id, so the call passes the name check and gets as far as
    // the empty references.
    hub->viewContent(world.rt().find("7"));
    hub->createAR(0);
    hub->soundOnOff(nullptr);
    hub->pageButton(nullptr);
    hub->productID = "7";
    (void)hub->lovedBtn();
    world.rt().frames(3);
    EXPECT_TRUE(log.contains("'menu[1]' is not set in the scene"));
    EXPECT_TRUE(log.contains("the loader template 'wwwObjData' is not set in the scene"));
    EXPECT_TRUE(log.contains("'DropDownObj' is not set in the scene"));
    EXPECT_TRUE(log.contains("'loved' is not set in the scene"));
    EXPECT_TRUE(log.contains("no text label 'TextHead'"));
}

} // namespace
