// Found and lost against the activity of the AR view, with the real recogniser looking at pictures
// of the shipped prints: a target that starts or shows again while its print is in view is found
// at once; targets under a closed AR view hear nothing and ask for nothing; a downloader made under
// a closed view fetches its own target's content whatever was answered meanwhile.

#include "content/content_names.h"
#include "content_world.h"
#include "engine/core/log.h"
#include "platform/file_system.h"
#include "platform/image_targets/camera_tracking.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace content::test;
using backend::test::TempDir;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSiren = "Siren_Wagon_Frenzy_Unlocked";
constexpr const char* kEgg = "The_Merry_Eggling_Unlocked";
constexpr std::int64_t kMarch = 1615795965;
constexpr std::int64_t kApril = 1618474365;

const fs::path kStreaming = fs::path(VESTRO_SOURCE_DIR) / "app/data/StreamingAssets";

// A 640 x 480 camera picture of the named shipped prints side by side on a grey wall (none: the wall).
std::string cameraPicture(const TempDir& dir, const std::string& name, const std::vector<std::string>& prints) {
    cv::Mat frame(480, 640, CV_8UC3, cv::Scalar(90, 90, 90));
    const int slot = prints.empty() ? 0 : 640 / static_cast<int>(prints.size());
    for (std::size_t i = 0; i < prints.size(); ++i) {
        cv::Mat print = cv::imread((kStreaming / "VestroPlus" / (prints[i] + ".jpg")).string());
        EXPECT_FALSE(print.empty()) << prints[i];
        const double scale = std::min(0.9 * slot / print.cols, 400.0 / print.rows);
        cv::Mat small;
        cv::resize(print, small, cv::Size(), scale, scale, cv::INTER_AREA);
        small.copyTo(frame(cv::Rect(static_cast<int>(i) * slot + (slot - small.cols) / 2, (480 - small.rows) / 2,
                                    small.cols, small.rows)));
    }
    const fs::path file = dir.path() / (name + ".png");
    cv::imwrite(file.string(), frame);
    return file.string();
}

void filmWithTheRealRecogniser(App& app, const std::string& picture) {
    std::string error;
    auto camera = engine::CameraTracking::open({(kStreaming / "Trackset").string(), "image:" + picture, "640x480@60"},
                                               error);
    ASSERT_NE(camera, nullptr) << error;
    engine::installTracking(app.rt(), std::move(camera));
}

struct TrackingActivity : ::testing::Test {
    TempDir scratch, home, pictures;
    Backend server;
    engine::LogCapture log;

    void SetUp() override {
        server.putBundle("siren_wagon_frenzy", packBundle(scratch.path(), "Siren_Wagon_Frenzy"), kMarch);
        server.putBundle("the_merry_eggling", packBundle(scratch.path(), "The_Merry_Eggling"), kApril);
    }
    // The AR view: the targets' parent.
    static engine::SceneObject& arView(App& app) { return *app.target(kSiren).parent(); }
    static bool tracked(App& app, const std::string& name) {
        return app.target(name).getComponent<engine::ImageTarget>()->isTracked();
    }
    // Frames on the wall clock (the recogniser works on threads of its own) until pred holds.
    static bool waitFor(App& app, const std::function<bool()>& pred) {
        return app.runUntil([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            return pred();
        });
    }
    // An always-active witness of the print, outside the AR view: it tells when the recogniser sees it.
    static engine::ImageTarget& witness(App& app, const std::string& name) {
        auto& o = app.rt().scene().createObject("Witness " + name);
        auto& t = o.addComponent<engine::ImageTarget>();
        t.targetName = name;
        return t;
    }
    // Signed-address requests the back end has logged.
    int requests() {
        std::istringstream lines(server.process().output());
        int n = 0;
        for (std::string line; std::getline(lines, line);)
            if (line.find(" POST /api/v2/getFileSignedUrl") != std::string::npos) ++n;
        return n;
    }
};

TEST_F(TrackingActivity, PrintInViewWhenTheArViewOpensOrATargetStartsIsFoundWithinTwoFrames) {
    App app(home, server, {kSiren});
    arView(app).setActive(false);
    auto& seen = witness(app, kSiren);
    filmWithTheRealRecogniser(app, cameraPicture(pictures, "siren", {"Siren_Wagon_Frenzy"}));
    ASSERT_TRUE(waitFor(app, [&] { return seen.isTracked(); })) << "the recogniser never saw the print";
    app.runSeconds(0.2);
    EXPECT_FALSE(tracked(app, kSiren)) << "a target under the closed AR view is not found";
    EXPECT_EQ(requests(), 0) << "and asks for nothing";

    int foundEvents = 0;
    app.target(kSiren).getComponent<engine::ImageTarget>()->targetFound.add([&] { ++foundEvents; });
    arView(app).setActive(true);
    app.frame();
    app.frame();
    EXPECT_TRUE(tracked(app, kSiren)) << "the print was already in view when the AR view opened";
    EXPECT_EQ(foundEvents, 1);
    ASSERT_TRUE(waitFor(app, [&] { return app.placed(kSiren); })) << "found, so its content comes";

    // A target made while the print is in view (a content that brings its own) is found in its first frames.
    auto& late = witness(app, kSiren);
    app.frame();
    app.frame();
    EXPECT_TRUE(late.isTracked());
    // Closing and opening again while the print stays in view changes nothing.
    arView(app).setActive(false);
    app.runSeconds(0.1);
    arView(app).setActive(true);
    app.frame();
    EXPECT_EQ(foundEvents, 1);
    EXPECT_TRUE(tracked(app, kSiren));
}

TEST_F(TrackingActivity, ClosedArViewHearsNoFoundNorLostAndIsToldWhatChangedWhenItOpens) {
    App app(home, server, {kSiren});
    auto& seen = witness(app, kSiren);
    filmWithTheRealRecogniser(app, cameraPicture(pictures, "siren", {"Siren_Wagon_Frenzy"}));
    ASSERT_TRUE(waitFor(app, [&] { return tracked(app, kSiren); }));
    ASSERT_TRUE(waitFor(app, [&] { return app.placed(kSiren); }));
    const int asked = requests();
    EXPECT_EQ(asked, 1);

    int lostEvents = 0;
    app.target(kSiren).getComponent<engine::ImageTarget>()->targetLost.add([&] { ++lostEvents; });
    arView(app).setActive(false);
    // The camera turns to the wall, then back to the print, then to the wall: all while the view is closed.
    filmWithTheRealRecogniser(app, cameraPicture(pictures, "wall", {}));
    ASSERT_TRUE(waitFor(app, [&] { return !seen.isTracked(); }));
    filmWithTheRealRecogniser(app, cameraPicture(pictures, "siren", {"Siren_Wagon_Frenzy"}));
    ASSERT_TRUE(waitFor(app, [&] { return seen.isTracked(); }));
    filmWithTheRealRecogniser(app, cameraPicture(pictures, "wall", {}));
    ASSERT_TRUE(waitFor(app, [&] { return !seen.isTracked(); }));
    app.runSeconds(0.2);
    EXPECT_EQ(lostEvents, 0);
    EXPECT_EQ(requests(), asked) << "no request under a closed AR view";
    EXPECT_TRUE(tracked(app, kSiren));

    arView(app).setActive(true);
    app.frame();
    EXPECT_EQ(lostEvents, 1) << "the print left while the view was closed";
    EXPECT_FALSE(tracked(app, kSiren));
    EXPECT_FALSE(app.target(kSiren).child(0)->activeSelf()) << "the handler hid the content";
}

TEST_F(TrackingActivity, DownloaderMadeUnderAClosedArViewFetchesItsOwnTargetsContent) {
    App app(home, server, {kSiren, kEgg});
    filmWithTheRealRecogniser(app,
                              cameraPicture(pictures, "both", {"Siren_Wagon_Frenzy", "The_Merry_Eggling"}));
    ASSERT_TRUE(waitFor(app, [&] { return tracked(app, kSiren) && tracked(app, kEgg); }))
        << "the recogniser did not see both prints";
    // Both asked; the view closes before the answers come, so both downloaders are made under
    // inactive targets and created only when the view opens again.
    arView(app).setActive(false);
    ASSERT_TRUE(waitFor(app, [&] {
        return app.target(kSiren).childCount() == 3 && app.target(kEgg).childCount() == 3;
    })) << "the answers made no downloaders";
    arView(app).setActive(true);
    ASSERT_TRUE(waitFor(app, [&] { return app.placed(kSiren) && app.placed(kEgg); }));
    EXPECT_EQ(app.target(kSiren).child(0)->child(0)->name(), "siren_wagon_frenzy");
    EXPECT_EQ(app.target(kEgg).child(0)->child(0)->name(), "the_merry_eggling");
    const std::string cache = app.cacheFolder();
    EXPECT_TRUE(engine::FileSystem::fileExists(cache + "siren_wagon_frenzy$" + stampOf(kMarch)));
    EXPECT_TRUE(engine::FileSystem::fileExists(cache + "the_merry_eggling$" + stampOf(kApril)));
    EXPECT_FALSE(log.contains("holds no template")) << "a downloader fetched the other target's bundle";
}

} // namespace
