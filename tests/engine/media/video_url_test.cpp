// Videos played from an address: a real HTTP server on 127.0.0.1 serves the clip, and another one
// never answers, which must not hold up the frame that stops the player.

#include "engine/audio/audio_system.h"
#include "engine/core/runtime.h"
#include "engine/media/video_player.h"

#include "tests/engine/media/media_test_support.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

using namespace engine;

/// A server on a free loopback port, run on its own thread for the life of the object.
class LoopbackServer {
  public:
    explicit LoopbackServer(const std::function<void(httplib::Server&)>& routes) {
        routes(server_);
        port_ = server_.bind_to_any_port("127.0.0.1");
        // Bound already: connections wait in the backlog until the thread accepts them.
        thread_ = std::thread([this] { server_.listen_after_bind(); });
    }
    ~LoopbackServer() {
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

class VideoFromAddress : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<vestro::testing::TempFolder>("media-url");
        dir = folder->path();
        ASSERT_TRUE(media_test::makeClip(dir / "clip.mp4", 1.0));
    }
    static void TearDownTestSuite() { folder.reset(); }
    static inline std::unique_ptr<vestro::testing::TempFolder> folder;  // the whole suite shares it
    static inline std::filesystem::path dir;

    void SetUp() override {
        rt.clock().useFixedFrameTime(0.02f);
        installAudio(rt);
    }

    VideoPlayer& makePlayer(const std::string& url) {
        auto& holder = rt.scene().createObject("Screen");
        holder.setActive(false);
        auto& player = holder.addComponent<VideoPlayer>();
        player.setPlayOnAwake(false);
        player.setUrl(url);
        holder.setActive(true);
        return player;
    }

    Runtime rt;
};

TEST_F(VideoFromAddress, PlaysAClipServedOverHttp) {
    std::ostringstream bytes;
    bytes << std::ifstream(dir / "clip.mp4", std::ios::binary).rdbuf();
    const std::string body = bytes.str();
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/clip.mp4",
              [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "video/mp4"); });
    });
    VideoPlayer& player = makePlayer(server.url("/clip.mp4"));
    player.play();
    for (int i = 0; i < 500 && !player.isPlaying(); ++i) {
        rt.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    ASSERT_TRUE(player.isPlaying());
    EXPECT_EQ(player.width(), 320);
    const std::uint8_t* bottom = player.texture()->at(160, 10);
    EXPECT_GT(bottom[0], 200);
    EXPECT_LT(bottom[2], 40) << "the first picture's red bottom";
}

TEST_F(VideoFromAddress, StoppingWhileTheServerHangsDoesNotWaitForIt) {
    std::mutex m;
    std::condition_variable released;
    bool release = false;
    std::atomic<int> requests = 0;
    std::atomic<bool> gaveUp = false; // the server stopped waiting before the test let it go
    LoopbackServer server([&](httplib::Server& s) {
        s.Get("/slow.mp4", [&](const httplib::Request&, httplib::Response& res) {
            ++requests;
            std::unique_lock lock(m);
            if (!released.wait_for(lock, std::chrono::seconds(5), [&] { return release; })) gaveUp = true;
            res.status = 503;
        });
    });
    VideoPlayer& player = makePlayer(server.url("/slow.mp4"));
    int errors = 0;
    player.errorReceived.add([&](VideoPlayer&, const std::string&) { ++errors; });
    player.prepare();
    for (int i = 0; i < 500 && requests == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    ASSERT_EQ(requests, 1) << "the worker is waiting on the server";
    rt.frames(3);
    EXPECT_FALSE(player.isPrepared());
    player.stop(); // the worker gives up its wait, so this returns before the server does
    {
        std::lock_guard lock(m);
        release = true;
    }
    released.notify_all();
    rt.frames(3);
    EXPECT_FALSE(gaveUp) << "stop() waited for the server";
    EXPECT_EQ(errors, 0) << "a stop is not an error";
    EXPECT_FALSE(player.isPrepared());
}

} // namespace
