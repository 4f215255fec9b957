// The selector against real servers on loopback: the language chosen from the location service of a
// real vestro-backend, and the first-run instruction waiting for the connectivity probe.

#include "engine/settings/settings.h"
#include "engine/ui/text.h"
#include "localization/lang_generator.h"
#include "localization_world.h"
#include "platform/deployment.h"
#include "tests/support/backend_process.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using engine::Settings;
using namespace std::chrono_literals;

const std::string kKey = "0123456789abcdef0123456789abcdef";

// A world with web requests on, whose probe and location addresses both point at one server. No
// scene is loaded here, so a test can still store settings before the selector starts. Each
// language has its own title, so the label shows which file was applied.
class LiveSelector {
  public:
    explicit LiveSelector(const std::string& serverUrl, const std::string& locationKey) {
        world.writeLanguage("english", l10n_test::languageFile({{"title", "Hello"}}));
        world.writeLanguage("turki", l10n_test::languageFile({{"title", "Merhaba"}}));
        world.writeLanguage("arabic", l10n_test::languageFile({{"title", "مرحبا"}}));
        engine::Deployment d;
        d.probeUrl = serverUrl;
        d.locationUrl = serverUrl;
        d.locationKey = locationKey;
        world.rt().setService(std::make_shared<engine::Deployment>(d));
    }
    /// Runs frames until the condition holds (false after 5 s of wall time).
    bool runUntil(const std::function<bool()>& done) {
        // The limit is wall time because the replies come from a real server, while a frame
        // advances the runtime by a fixed 0.02 s. The condition is tested after a frame, and the
        // short sleep leaves the server time to answer.
        for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
            world.rt().frame();
            if (done()) return true;
            std::this_thread::sleep_for(2ms);
        }
        return false;
    }
    LangGenerator& lang() { return *world.object("MainData").getComponent<LangGenerator>(); }
    std::string title() { return world.object("Canvas/Title").getComponent<engine::Text>()->text; }

    l10n_test::LocalizationWorld world{true};
};

TEST(LocationService, TurkeyGivesTurkiAndAnythingElseEnglish) {
    struct Case {
        const char* country;
        bool rightKey;
        const char* language;
        const char* title;
    };
    // The second case expects the country to match inside a longer name and in any letter case.
    // The fourth has the right country but a wrong key, so only the refused request can explain
    // english.
    const Case cases[] = {
        {"Turkey", true, "turki", "Merhaba"},
        {"Republic of TURKEY", true, "turki", "Merhaba"},
        {"Indonesia", true, "english", "Hello"},
        {"Turkey", false, "english", "Hello"}, // 403: an HTTP error leaves english
    };
    // Each case has its own folder, server and world. They are destroyed in reverse order, so the
    // client goes before the server it talks to.
    for (const auto& c : cases) {
        backend::test::TempDir data;
        data.write("catalogue.json", R"({"brands": [], "categories": [], "products": []})");
        auto config = data.write("backend.toml", std::string("location_country = \"") + c.country + "\"\n");
        backend::test::BackendProcess server({"--data", data.path().string(), "--config", config.string()},
                                             {{"VESTRO_LOCATION_KEY", kKey}});
        LiveSelector live(server.url(), c.rightKey ? kKey : "ffffffffffffffffffffffffffffffff");
        // Stored after the world has opened its settings and before the scene loads, so the
        // selector starts in arabic, as asserted below.
        Settings::setString("language", "arabic"); // so that english is a change too
        live.world.load(l10n_test::selectorScene());
        // Waits until the start-up work has hidden the busy indicator, so that the change seen
        // later comes from the location lookup.
        ASSERT_TRUE(live.runUntil([&] { return !live.world.object("Canvas/Load").activeSelf(); }))
            << c.country;
        ASSERT_EQ(live.lang().AlihBahasa, "arabic");

        // Capturing starts before the lookup so that lines logged during the request are included
        // in the key check at the end.
        engine::LogCapture log;
        engine::callOperation(live.world.object("MainData"), "LangGenerator.checkdefault", {std::string("")});
        // No frame runs after this wait, so the field, the title and the marker must have changed
        // no later than the frame that stored the language.
        ASSERT_TRUE(live.runUntil([&] { return Settings::getString("language") == c.language; }))
            << c.country << " " << Settings::getString("language");
        EXPECT_EQ(live.lang().AlihBahasa, c.language) << c.country;
        EXPECT_EQ(live.title(), c.title) << c.country;
        // The marker is renamed as well as moved: for turki it ends as
        // "Canvas/popUpLang/Buttons/turki/turki".
        auto& marker = live.lang().roudedObj->object();
        EXPECT_EQ(marker.name(), c.language) << c.country;
        EXPECT_EQ(marker.parent(), &live.world.object(std::string("Canvas/popUpLang/Buttons/") + c.language));
        if (c.rightKey) {
            for (const auto& line : log.lines())
                EXPECT_EQ(line.find(kKey), std::string::npos) << line;
        }
    }
}

TEST(LocationService, FindingTheLanguageInForceStillTakesBackATentativePick) {
    backend::test::TempDir data;
    data.write("catalogue.json", R"({"brands": [], "categories": [], "products": []})");
    auto config = data.write("backend.toml", "location_country = \"Indonesia\"\n");
    backend::test::BackendProcess server({"--data", data.path().string(), "--config", config.string()},
                                         {{"VESTRO_LOCATION_KEY", kKey}});
    LiveSelector live(server.url(), kKey);
    Settings::setString("language", "english");
    live.world.load(l10n_test::selectorScene());
    ASSERT_TRUE(live.runUntil([&] { return !live.world.object("Canvas/Load").activeSelf(); }));

    // The user taps Arabic in the pop-up, then "Use my location", which finds english again.
    auto& arabic = live.world.object("Canvas/popUpLang/Buttons/arabic");
    live.lang().roundedFunction(&arabic.transform());
    ASSERT_EQ(live.lang().roudedObj->object().parent(), &arabic);
    engine::callOperation(live.world.object("MainData"), "LangGenerator.checkdefault", {std::string("")});
    // Waits on the marker and not on the setting, which was already english before the pick and so
    // could not show that the lookup had finished.
    ASSERT_TRUE(live.runUntil([&] { return live.lang().roudedObj->object().name() == "english"; }));
    EXPECT_EQ(live.lang().roudedObj->object().parent(),
              &live.world.object("Canvas/popUpLang/Buttons/english"));
    EXPECT_EQ(live.lang().AlihBahasa, "english");
    EXPECT_EQ(Settings::getString("language"), "english");
}

// Holds back the probe's answer to see what the selector does meanwhile. The checks are all
// EXPECT: an ASSERT would return early and destroy a thread that has not been joined, which ends
// the whole process.
TEST(ConnectivityProbe, TheFirstRunInstructionWaitsForTheProbe) {
    httplib::Server slow;
    // Atomic because the test thread sets it while the server's handler thread reads it.
    std::atomic<bool> release{false};
    slow.Get("/", [&](const httplib::Request&, httplib::Response& res) {
        while (!release)
            std::this_thread::sleep_for(1ms);
        res.set_content("<html></html>", "text/html");
    });
    // Binding first makes the port known here, before the serving thread starts, so the address
    // can be built from it.
    const int port = slow.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { slow.listen_after_bind(); });

    // Held by pointer so that the client can be destroyed before the server is stopped, ahead of
    // the end of the scope.
    auto holder = std::make_unique<LiveSelector>("http://127.0.0.1:" + std::to_string(port) + "/", kKey);
    LiveSelector& live = *holder;
    live.world.load(l10n_test::selectorScene());
    // Twenty frames are 0.4 s of runtime time, during which the instruction must stay hidden and
    // the busy indicator visible.
    live.world.rt().frames(20);
    EXPECT_FALSE(live.world.object("Canvas/Inst").activeSelf());
    EXPECT_TRUE(live.world.object("Canvas/Load").activeSelf());
    EXPECT_EQ(Settings::getString("language"), "english") << "stored before the probe";
    // Lets the waiting handler answer. It must also come before the server is stopped, since the
    // handler loops until this is set.
    release = true;
    EXPECT_TRUE(live.runUntil([&] { return live.world.object("Canvas/Inst").activeSelf(); }));
    EXPECT_FALSE(live.world.object("Canvas/Load").activeSelf());
    EXPECT_EQ(live.title(), "Hello");

    holder.reset(); // the client's kept-alive connection closes first, so the server stops at once
    // Stopping makes the listening call return, which lets the join below finish.
    slow.stop();
    serving.join();
}

} // namespace
