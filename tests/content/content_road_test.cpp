// The road of one recognised print against a real vestro-backend: found → signed address → cache →
// download → placement, and what happens around it (restarts, changed stamps, faults, two prints).

#include "content/api_get_file_sample.h"
#include "content/content_names.h"
#include "content/default_trackable_event_handler_vestro.h"
#include "content/download_content_bundle.h"
#include "content/get_token_url.h"
#include "content_world.h"
#include "engine/core/log.h"
#include "engine/ui/text.h"
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <set>

using namespace content::test;
using backend::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Plays a print being found and lost in a running app and checks the outcome in four places: the
// scene tree, the log, the cache folder and the server's count of bundle requests. A target rests
// with two children and gains a third, its downloader, while content is being fetched or loaded.
// Waiting for three children and then for two therefore brackets one attempt, and content that
// succeeds ends up under child 0. The tests usually put a bundle on the server, build an App on a
// home folder, report the print as found and then let the app run until a condition holds. The
// fixtures own the folder, server and log, so these outlive each App built in a test body.
constexpr const char* kSiren = "Siren_Wagon_Frenzy_Unlocked";
constexpr std::int64_t kMarch = 1615795965; // 2021-03-15T08:12:45Z
constexpr std::int64_t kApril = 1618474365; // 2021-04-15T08:12:45Z

// googletest builds a new fixture for each test, so no cache or request count carries over between
// tests. Within one test, two Apps given the same home act as one installation before and after a
// restart.
struct ContentRoad : ::testing::Test {
    TempDir scratch, home;
    Backend server;
    engine::LogCapture log;

    // Packs into scratch and not into home, so preparing a bundle puts no file where the app looks
    // for its cache. The padding makes a bundle larger, or different in size from an earlier one
    // of the same name.
    std::string bundle(const std::string& name, std::size_t padding = 0) {
        return packBundle(scratch.path(), name, padding);
    }
    // Nothing here lower-cases the name, so callers pass it as it stands on disk:
    // "siren_wagon_frenzy", not "Siren_Wagon_Frenzy". The cache folder is joined without a
    // separator and has to end in one.
    static std::string cached(App& app, const std::string& name, std::int64_t mtime) {
        return app.cacheFolder() + name + "$" + stampOf(mtime);
    }
};

TEST_F(ContentRoad, FoundPrintIsDownloadedCachedPlacedAndAfterARestartLoadedFromTheCache) {
    server.putBundle("siren_wagon_frenzy", bundle("Siren_Wagon_Frenzy"), kMarch);
    {
        App app(home, server, {kSiren});
        app.found(kSiren);
        // The third child is the downloader, and it must be seen before waiting for placement. Its
        // object carries the content name without "_Unlocked".
        ASSERT_TRUE(app.runUntil([&] { return app.target(kSiren).childCount() == 3; }))
            << "no downloader attached";
        EXPECT_EQ(app.target(kSiren).child(2)->name(), "Siren_Wagon_Frenzy");
        ASSERT_TRUE(app.runUntil([&] { return app.placed(kSiren); }));

        // Placed content takes the lower-case name of its bundle, unlike the downloader above,
        // which keeps the capitals.
        auto* content = app.target(kSiren).child(0)->child(0);
        EXPECT_EQ(content->name(), "siren_wagon_frenzy");
        EXPECT_NEAR(content->transform().localPosition().z, -0.3f, 1e-5);
        EXPECT_NEAR(content->transform().localEulerAngles().x, 270.0f, 1e-3);
        EXPECT_TRUE(engine::FileSystem::fileExists(cached(app, "siren_wagon_frenzy", kMarch)));
        // The stamp of the downloaded bundle is also kept in the settings, apart from the file
        // name that carries it.
        EXPECT_EQ(engine::Settings::getString("generation"), stampOf(kMarch));
        // The log line shows the path with backslashes although the file is opened with forward
        // slashes, so the expected text is converted before the comparison.
        EXPECT_TRUE(log.hasLine("Saved Data to: " +
                                content::replaceAll(cached(app, "siren_wagon_frenzy", kMarch), "/", "\\")));
        // An assertion and not an expectation, because the next lines index element 0. The object
        // and marker lists are parallel: index 0 holds the model in one and its target's transform
        // in the other.
        ASSERT_EQ(app.hub().listObjectRotate.size(), 1u);
        EXPECT_EQ(app.hub().listObjectRotate[0]->object().name(), "Model");
        EXPECT_EQ(app.hub().listMarkerRotate[0].get(), &app.target(kSiren).transform());
        EXPECT_EQ(app.hub().uidownloadlist->childCount(), 0) << "the progress row is removed";
        for (const auto& line : log.lines())
            EXPECT_EQ(line.find(kAccessKey), std::string::npos) << "the access key is logged: " << line;
    }
    EXPECT_EQ(server.bundleGets(), 1);

    // The first App has gone out of scope by now, so this one starts from what is left on disk in
    // home. The count staying at 1 proves that placement used the cached file, since the server
    // counts bundle requests over both Apps.
    App again(home, server, {kSiren});
    again.found(kSiren);
    ASSERT_TRUE(again.runUntil([&] { return again.placed(kSiren); }));
    EXPECT_EQ(server.bundleGets(), 1) << "an unchanged stamp loads from the cache";
}

TEST_F(ContentRoad, SignaturesInTheLoggedAnswerAreHidden) {
    server.putBundle("siren_wagon_frenzy", bundle("Siren_Wagon_Frenzy"), kMarch);
    App app(home, server, {kSiren});
    app.found(kSiren);
    ASSERT_TRUE(app.runUntil([&] { return app.placed(kSiren); }));
    // Without this flag the test would pass when no answer is logged at all, because the loop
    // would then check nothing.
    bool sawAnswer = false;
    for (const auto& line : log.lines()) {
        // The quoted key picks out the lines that hold the JSON answer; other lines may mention an
        // address without carrying signature parameters.
        if (line.find("\"url\"") == std::string::npos) continue;
        sawAnswer = true;
        EXPECT_NE(line.find("X-Amz-Signature=(hidden)"), std::string::npos) << line;
        EXPECT_NE(line.find("X-Amz-Credential=(hidden)"), std::string::npos) << line;
    }
    EXPECT_TRUE(sawAnswer);
}

TEST_F(ContentRoad, FoundAgainAfterPlacementRequestsTheAddressButMakesNoSecondDownloader) {
    server.putBundle("siren_wagon_frenzy", bundle("Siren_Wagon_Frenzy"), kMarch);
    App app(home, server, {kSiren});
    app.found(kSiren);
    ASSERT_TRUE(app.runUntil([&] { return app.placed(kSiren); }));
    app.lost(kSiren);
    app.frame();
    EXPECT_FALSE(app.target(kSiren).child(0)->activeSelf());
    // Cleared before the second find, so the stamp awaited below can come from the new answer and
    // not from the first one.
    log.clear();
    app.found(kSiren);
    app.frame();
    EXPECT_TRUE(app.target(kSiren).child(0)->activeSelf()) << "placed content is shown again";
    ASSERT_TRUE(app.runUntil([&] { return log.hasLine(stampOf(kMarch)); })) << "the address is asked again";
    // Leaves time for an unwanted second downloader to show up before the counts are checked.
    app.runSeconds(0.5);
    EXPECT_EQ(app.downloaderCount(), 0);
    EXPECT_EQ(app.target(kSiren).child(0)->childCount(), 1);
    EXPECT_EQ(server.bundleGets(), 1);
}

TEST_F(ContentRoad, ForbiddenAnswerRaisesNoEventAndTheTargetStaysSubscribed) {
    server.putBundle("siren_wagon_frenzy", bundle("Siren_Wagon_Frenzy"), kMarch);
    App app(home, server, {kSiren}, "_wrongkeywrongkeywrongkeywrongkey");
    app.found(kSiren);
    auto token = GetTokenURL::getTokenURL;
    ASSERT_TRUE(token);
    // The request has to be seen pending first. Waiting straight for zero could succeed before it
    // was even sent, and the checks below would then prove nothing.
    ASSERT_TRUE(app.runUntil([&] { return token->pendingRequests() == 1; }));
    ASSERT_TRUE(app.runUntil([&] { return token->pendingRequests() == 0; }));
    app.runSeconds(0.2);
    EXPECT_EQ(app.downloaderCount(), 0);
    EXPECT_EQ(token->subscriberCount(), 1u) << "an HTTP error leaves the subscriber waiting";
    EXPECT_TRUE(log.contains("invalid access key")) << "the body is logged";
    // The stamp setting is still empty, so a refused request never got as far as storing one.
    EXPECT_EQ(engine::Settings::getString("generation"), "");
}

TEST_F(ContentRoad, SampleCallerPostsToTheServiceAndReportsItsRefusal) {
    App app(home, server, {kSiren});
    auto& sample = app.rt().scene().createObject("Sample").addComponent<APIGetFileSample>();
    // The call returns a task that finishes while the app runs, so the test keeps the app running
    // until the task reports that it is done.
    auto task = sample.GetAPIData();
    ASSERT_TRUE(app.runUntil([&] { return task.isDone(); }));
    // The sample form carries no access key, so the service turns it away.
    EXPECT_TRUE(log.hasLine("Request Error"));
    // The server is a separate process, so its output may arrive after the app has seen the
    // answer; hence a wait and not an immediate check.
    EXPECT_TRUE(server.process().waitForOutput("POST /api/v2/getFileSignedUrl 403"));
    EXPECT_TRUE(sample.response().data.empty());
}

TEST_F(ContentRoad, ChangedStampDeletesTheOldFileAndDownloadsTheNewOne) {
    server.putBundle("siren_wagon_frenzy", bundle("Siren_Wagon_Frenzy"), kMarch);
    std::string oldFile, newFile;
    {
        App app(home, server, {kSiren});
        app.found(kSiren);
        ASSERT_TRUE(app.runUntil([&] { return app.placed(kSiren); }));
        // Both paths are worked out while the first App is alive, because cached() asks it for the
        // cache folder. As plain strings they stay usable after it is gone.
        oldFile = cached(app, "siren_wagon_frenzy", kMarch);
        newFile = cached(app, "siren_wagon_frenzy", kApril);
    }
    // The same name now has other bytes and a later time. The second App shares home, so it starts
    // with the March file in its cache and has to notice that the stamp no longer matches.
    server.putBundle("siren_wagon_frenzy", bundle("Siren_Wagon_Frenzy", 300), kApril);
    App app(home, server, {kSiren});
    app.found(kSiren);
    ASSERT_TRUE(app.runUntil([&] { return app.placed(kSiren); }));
    EXPECT_FALSE(engine::FileSystem::exists(oldFile));
    EXPECT_TRUE(engine::FileSystem::fileExists(newFile));
    EXPECT_EQ(server.bundleGets(), 2);
}

// One stamp setting serves all contents, so switching prints changes it each time. That must not
// be taken as a new version of the other content, or its file would be deleted and the four finds
// would cost more than two downloads.
TEST_F(ContentRoad, TwoContentsFoundAlternatelyKeepBothFiles) {
    constexpr const char* kEgg = "The_Merry_Eggling";
    server.putBundle("siren_wagon_frenzy", bundle("Siren_Wagon_Frenzy"), kMarch);
    server.putBundle("the_merry_eggling", bundle("The_Merry_Eggling"), kApril);
    App app(home, server, {kSiren, kEgg});
    for (const char* name : {kSiren, kEgg, kSiren, kEgg}) {
        log.clear();
        app.found(name);
        // In the third and fourth rounds the content is already in place, so placed() alone would
        // hold at once. The log was cleared at the start of the round, so a line with "2021" shows
        // that this round's answer has arrived.
        ASSERT_TRUE(app.runUntil([&] { return app.placed(name) && log.contains("2021"); })) << name;
        app.runSeconds(0.3);
        app.lost(name);
        app.frame();
    }
    EXPECT_TRUE(engine::FileSystem::fileExists(cached(app, "siren_wagon_frenzy", kMarch)));
    EXPECT_TRUE(engine::FileSystem::fileExists(cached(app, "the_merry_eggling", kApril)));
    // The setting holds the stamp of the content found last, here the April one.
    EXPECT_EQ(engine::Settings::getString("generation"), stampOf(kApril));
    EXPECT_EQ(server.bundleGets(), 2);
}

TEST_F(ContentRoad, TwoTargetsFoundInTheSameFrameEachGetTheirOwnAddressAndStamp) {
    constexpr const char* kEgg = "The_Merry_Eggling_Unlocked";
    server.putBundle("siren_wagon_frenzy", bundle("Siren_Wagon_Frenzy"), kMarch);
    server.putBundle("the_merry_eggling", bundle("The_Merry_Eggling"), kApril);
    App app(home, server, {kSiren, kEgg});
    // No frame runs between the two finds, so both requests are under way together and each answer
    // has to reach the target that asked for it.
    app.found(kSiren);
    app.found(kEgg);
    ASSERT_TRUE(app.runUntil([&] { return app.placed(kSiren) && app.placed(kEgg); }));
    EXPECT_EQ(app.target(kSiren).child(0)->child(0)->name(), "siren_wagon_frenzy");
    EXPECT_EQ(app.target(kEgg).child(0)->child(0)->name(), "the_merry_eggling");
    EXPECT_TRUE(engine::FileSystem::fileExists(cached(app, "siren_wagon_frenzy", kMarch)));
    EXPECT_TRUE(engine::FileSystem::fileExists(cached(app, "the_merry_eggling", kApril)));
    // These are the files a mix-up would create: the siren name with the April stamp and the egg
    // name with the March stamp.
    EXPECT_FALSE(engine::FileSystem::exists(cached(app, "siren_wagon_frenzy", kApril)));
    EXPECT_FALSE(engine::FileSystem::exists(cached(app, "the_merry_eggling", kMarch)));
    EXPECT_EQ(server.bundleGets(), 2);
}

// Checks both sides of the limit: 99 bytes are dropped and 100 bytes are written. Neither body is
// a bundle, so both rounds end with no content, no progress row and no file.
TEST_F(ContentRoad, ShortAnswersAreNeverStoredFromAHundredBytesOnTheyAre) {
    struct Case {
        std::size_t bytes;
        bool stored;
    };
    for (Case c : {Case{99, false}, Case{100, true}}) {
        SCOPED_TRACE(c.bytes);
        // A new home for each round, declared before the App so that it outlives it. The time
        // differs as well, by the byte count: kMarch + 99, then kMarch + 100.
        TempDir folder;
        server.putBundle("siren_wagon_frenzy", std::string(c.bytes, 'x'), kMarch + static_cast<int>(c.bytes));
        App app(folder, server, {kSiren});
        log.clear();
        app.found(kSiren);
        ASSERT_TRUE(app.runUntil([&] { return app.target(kSiren).childCount() == 3; }));
        ASSERT_TRUE(app.runUntil([&] { return app.target(kSiren).childCount() == 2; }));
        const std::string file = cached(app, "siren_wagon_frenzy", kMarch + static_cast<int>(c.bytes));
        // The log is what tells the two cases apart, because the stored file is deleted again
        // before the test can look for it.
        EXPECT_EQ(log.contains("Saved Data to: "), c.stored);
        // A stored answer that is no bundle is deleted when it fails to load, so it is fetched again.
        EXPECT_FALSE(engine::FileSystem::exists(file));
        EXPECT_EQ(app.target(kSiren).child(0)->childCount(), 0);
        EXPECT_EQ(app.hub().uidownloadlist->childCount(), 0);
    }
}

TEST_F(ContentRoad, CorruptCachedBundleIsDeletedAndTheNextFindDownloadsItAgain) {
    server.putBundle("siren_wagon_frenzy", bundle("Siren_Wagon_Frenzy"), kMarch);
    App app(home, server, {kSiren});
    const std::string file = cached(app, "siren_wagon_frenzy", kMarch);
    // The junk goes to the exact path that the server's stamp will lead to, so the app takes it
    // for a valid cached copy and sends no bundle request.
    ASSERT_TRUE(engine::FileSystem::writeText(file, std::string(500, 'z')));
    app.found(kSiren);
    ASSERT_TRUE(app.runUntil([&] { return app.target(kSiren).childCount() == 3; }));
    ASSERT_TRUE(app.runUntil([&] { return app.target(kSiren).childCount() == 2; }));
    EXPECT_EQ(app.target(kSiren).child(0)->childCount(), 0);
    EXPECT_FALSE(engine::FileSystem::exists(file));
    EXPECT_TRUE(log.contains("the cached file is deleted"));
    EXPECT_EQ(server.bundleGets(), 0);

    // The print is lost for a frame so that the next find counts as a new one. With the bad file
    // gone, that find goes to the server and the count rises from 0 to 1.
    app.lost(kSiren);
    app.frame();
    app.found(kSiren);
    ASSERT_TRUE(app.runUntil([&] { return app.placed(kSiren); }));
    EXPECT_EQ(server.bundleGets(), 1);
    EXPECT_TRUE(engine::FileSystem::fileExists(file));
}

// Lists every entry below the folder, directories included, as relative paths. The set makes two
// snapshots comparable whatever order the file system returns, but it compares names and not
// contents.
std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

// The content server refusing the bundle or cutting its answer mid-way: the cache folder is left
// exactly as it was (no partial file, no temporary), and the next find downloads it whole.
TEST_F(ContentRoad, RefusedOrCutDownloadsLeaveNothingInTheCacheAndTheNextOneSucceeds) {
    // The bundle is padded well beyond 150000 bytes, so the first fault cuts it in the middle and
    // not after its end.
    const std::string whole = bundle("Siren_Wagon_Frenzy", 400000);
    server.putBundle("siren_wagon_frenzy", whole, kMarch);
    App app(home, server, {kSiren});
    auto* handler = app.target(kSiren).getComponent<DefaultTrackableEventHandlerVestro>();
    ASSERT_NE(handler, nullptr);
    const std::string file = cached(app, "siren_wagon_frenzy", kMarch);
    // Taken once the App exists, so anything it puts there at start-up belongs to the expected
    // state.
    const std::set<std::string> before = filesIn(app.cacheFolder());
    struct Case {
        const char* rule;
        const char* why;
    } cases[] = {
        {R"({"path": "/bundles/*", "cut_after": 150000, "times": 1})", "bytes remaining to read"},
        {R"({"path": "/bundles/*", "status": 403, "times": 1})", "the server answered 403; nothing is stored"},
        {R"({"path": "/bundles/*", "status": 503, "times": 1})", "the server answered 503; nothing is stored"},
    };
    auto admin = server.process().client();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        log.clear();
        // Each rule applies once, so it has to be set again before every find and cannot spill
        // over into the next round.
        ASSERT_EQ(admin.Post("/_admin/faults", c.rule, "application/json")->status, 200);
        app.found(kSiren);
        ASSERT_TRUE(app.runUntil([&] { return app.target(kSiren).childCount() == 3; }));
        ASSERT_TRUE(app.runUntil([&] { return app.target(kSiren).childCount() == 2; }))
            << "the downloader ends";
        EXPECT_TRUE(log.contains(c.why));
        EXPECT_FALSE(log.contains("Saved Data to: "));
        EXPECT_EQ(filesIn(app.cacheFolder()), before) << "the cache folder is as it was";
        // The handler must let go of the ended downloader, or a later find would still count the
        // print as downloading.
        EXPECT_FALSE(handler->downloader);
        EXPECT_EQ(app.target(kSiren).child(0)->childCount(), 0);
        app.lost(kSiren);
        app.frame();
    }
    // Failed requests count too: three faults make 3, and the complete download below makes 4.
    EXPECT_EQ(server.bundleGets(), 3);

    app.found(kSiren);
    ASSERT_TRUE(app.runUntil([&] { return app.placed(kSiren); }));
    EXPECT_EQ(server.bundleGets(), 4);
    EXPECT_EQ(fs::file_size(file), whole.size());
}

// Whatever is wrong with a cached bundle, the file is deleted, the downloader ends and the print no
// longer counts as downloading; a bundle never builds the app's services.
TEST_F(ContentRoad, HostileCachedBundlesAreDeletedAndTheDownloaderAlwaysEnds) {
    // Each pass wraps the text so far in one more object, which puts the correctly named template
    // 20000 levels down, far past the limit of 256.
    std::string deep = R"({"name": "Siren_Wagon_Frenzy"})";
    for (int i = 0; i < 20000; ++i)
        deep = R"({"name": "n", "children": [)" + deep + "]}";
    // Both arguments are pasted in as raw JSON. A version of "1" with its quotes becomes a string,
    // and 1e999 becomes a number too large for a double; empty templates give an empty array.
    const auto manifest = [](const std::string& templates, const std::string& version = "1") {
        return R"({"format": "vestro-bundle", "version": )" + version + R"(, "templates": [)" + templates +
               "]}";
    };
    struct Case {
        std::string manifest;
        const char* why;
    } cases[] = {
        {manifest(
             R"({"name": "Siren_Wagon_Frenzy", "components": [{"type": "GetTokenURL", "pathstring": "http://127.0.0.1:9/steal"}]})"),
         "component type 'GetTokenURL' is not content"},
        {manifest(R"({"name": "Siren_Wagon_Frenzy", "components": [{"type": "maindata"}]})"),
         "component type 'maindata' is not content"},
        {manifest("", R"("1")"), "bundle version \"1\" is not supported"},
        {manifest("", "1e999"), "not valid JSON"},
        {manifest(deep), "deeper than 256 levels"},
        {manifest(R"({"name": "Another"})"), "holds no template named siren_wagon_frenzy"},
    };
    // The server holds a good bundle whose stamp matches the planted file. The final count of 0
    // shows that each round read the cached copy and did not fall back to a download.
    server.putBundle("siren_wagon_frenzy", bundle("Siren_Wagon_Frenzy"), kMarch);
    App app(home, server, {kSiren});
    auto* handler = app.target(kSiren).getComponent<DefaultTrackableEventHandlerVestro>();
    ASSERT_NE(handler, nullptr);
    const std::string file = cached(app, "siren_wagon_frenzy", kMarch);
    // Kept to compare identity after each round: a service built from a bundle would show up as a
    // different address.
    const GetTokenURL* service = GetTokenURL::getTokenURL.get();
    ASSERT_NE(service, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        log.clear();
        ASSERT_TRUE(engine::FileSystem::writeText(file, packManifest(scratch.path(), c.manifest)));
        app.found(kSiren);
        ASSERT_TRUE(app.runUntil([&] { return app.target(kSiren).childCount() == 3; }));
        ASSERT_TRUE(app.runUntil([&] { return app.target(kSiren).childCount() == 2; }))
            << "the downloader ends";
        EXPECT_FALSE(handler->downloader) << "the print no longer counts as downloading";
        EXPECT_FALSE(engine::FileSystem::exists(file));
        EXPECT_TRUE(log.contains(c.why));
        EXPECT_TRUE(log.contains("the cached file is deleted"));
        EXPECT_EQ(app.target(kSiren).child(0)->childCount(), 0);
        EXPECT_EQ(GetTokenURL::getTokenURL.get(), service) << "the app's own service stays in charge";
        app.lost(kSiren);
        app.frame();
    }
    EXPECT_EQ(server.bundleGets(), 0);
}

// The suffix is removed before the check, so "..evil_Unlocked" is judged as "..evil". The refusal
// comes before any request for an address.
TEST_F(ContentRoad, ContentNameThatLeavesTheCacheFolderIsRefused) {
    App app(home, server, {"..evil_Unlocked"});
    app.found("..evil_Unlocked");
    app.runSeconds(0.5);
    EXPECT_TRUE(log.contains("checkAvailableAssets: refused: the content name '..evil' holds \"..\""));
    EXPECT_EQ(GetTokenURL::getTokenURL->pendingRequests(), 0u);
    EXPECT_EQ(app.downloaderCount(), 0);
}

// A slow content server: each tenth of a second brings exactly 1 % of the bundle.
struct SlowContentRoad : ::testing::Test {
    static constexpr std::size_t kBytes = 20000;
    TempDir home;
    // The limit is 20000 / 10 = 2000 bytes a second, or 200 bytes each tenth, so the whole bundle
    // takes about ten seconds.
    Backend server{{"--rate-limit", std::to_string(kBytes / 10)}};
    engine::LogCapture log;
};

TEST_F(SlowContentRoad, ProgressRowAndPercentFollowTheDownloadAndTheTargetsVisibility) {
    server.putBundle("siren_wagon_frenzy", std::string(kBytes, 'b'), kMarch);
    App app(home, server, {kSiren});
    app.found(kSiren);
    auto& target = app.target(kSiren);
    ASSERT_TRUE(app.runUntil([&] { return target.childCount() == 3; }));
    // Child 2 of the target is the downloader and its child 0 the percentage. The row starts out
    // beside the percentage but moves to the hub's list, so it is looked up there.
    auto* percent = target.child(2)->child(0)->getComponent<engine::TextMesh>();
    auto& list = app.hub().uidownloadlist->object();
    ASSERT_TRUE(app.runUntil([&] { return list.childCount() == 1; }))
        << "the row moves into the download list";
    auto* row = list.child(0)->getComponent<engine::Text>();
    // At this rate 37% is due after about 3.7 seconds and stays for a tenth of a second, long
    // enough to be seen. The 15-second limit exceeds the ten seconds of the full download.
    ASSERT_TRUE(app.runUntil([&] { return percent->text == "37%"; }, std::chrono::seconds(15)));
    EXPECT_EQ(row->text, "Downloading Siren Wagon Frenzy (37%) ");
    EXPECT_TRUE(row->object().activeInScene());

    app.lost(kSiren);
    app.frame();
    EXPECT_FALSE(percent->object().activeSelf()) << "the percentage hides with the target";
    EXPECT_TRUE(row->object().activeInScene()) << "the row stays in the list";
    EXPECT_FALSE(target.child(0)->activeSelf());

    auto token = GetTokenURL::getTokenURL;
    app.found(kSiren);
    app.frame();
    EXPECT_TRUE(percent->object().activeSelf()) << "the percentage comes back";
    ASSERT_TRUE(app.runUntil([&] { return token->pendingRequests() == 0; }));
    // One more frame after the answer gives a second downloader the chance to appear, so the count
    // of 1 means something.
    app.frame();
    EXPECT_EQ(app.downloaderCount(), 1) << "found again during a download makes no second downloader";
    EXPECT_EQ(target.childCount(), 3);

    // The hub turning offline gives the download up at the next 30-second check.
    engine::Ref<engine::SceneObject> rowRef(row->object());
    app.hub().offline = true;
    app.runSeconds(31);
    EXPECT_EQ(app.downloaderCount(), 0);
    EXPECT_FALSE(rowRef);
    EXPECT_EQ(target.childCount(), 2);
    EXPECT_FALSE(engine::FileSystem::exists(app.cacheFolder() + "siren_wagon_frenzy$" + stampOf(kMarch)));
}

} // namespace
