// The connectivity check against a real HTTP server on loopback: statuses, marker, interception,
// the 1 s / 10 s schedule, and frames that go on while the probe waits.

#include "hub_world.h"

#include "hub/maindata.h"
#include "platform/deployment.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using hub_test::HubWorld;

namespace {

// Checks how the hub turns the answer to an HTTP probe into its offline flag and two notices. A
// local server on its own thread gives a different kind of answer on each path; a hub is pointed
// at an address, put into the opposite of the wanted state and run frame by frame until it
// changes. The schedule follows frame time, fixed at 0.02 s, while answers arrive in wall time, so
// the tests count frames for the one and sleep for the other.
const std::string kMarker = "schema.org/WebPage";
const std::string kPage =
    "<!doctype html><html itemscope itemtype=\"http://schema.org/WebPage\" lang=\"en\"><head>"
    "<meta charset=\"UTF-8\"><title>Search</title></head><body></body></html>";

class ProbeServer {
  public:
    ProbeServer() {
        server_.Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kPage, "text/html");
        });
        server_.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content(kPage, "text/html");
        });
        server_.Get("/short", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<b>" + kMarker + "</b>", "text/html");
        });
        server_.Get("/late", [](const httplib::Request&, httplib::Response& res) {
            // Puts the marker at index 100, and the test expects this page to count as
            // intercepted. In kPage the marker runs from index 48 to 66, near enough to the start
            // to be accepted.
            res.set_content(std::string(100, ' ') + kMarker, "text/html");
        });
        server_.Get("/login", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><head><title>Hotel Wi-Fi login</title></head></html>", "text/html");
        });
        server_.Get("/switch", [this](const httplib::Request&, httplib::Response& res) {
            res.status = switchStatus.load();
            res.set_content(kPage, "text/html");
        });
        server_.Get("/held", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // The condition is checked before waiting, so a release that comes ahead of the
            // request is not missed and the handler answers at once.
            released_.wait(lock, [this] { return release_; });
            res.set_content(kPage, "text/html");
        });
        // Binding here rather than on the thread means the port is known before url() can be
        // called, and a free port avoids clashes with other running programs.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Returns only once the server is running, so that a short test cannot reach stop() in the
        // destructor before listening has begun.
        while (!server_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The order matters: a handler still waiting in /held would keep the server's thread from
    // ending, and join() would then hang. So the handler is let go first, the server stopped next
    // and the thread joined last.
    ~ProbeServer() {
        release();
        server_.stop();
        thread_.join();
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    // Sets the flag under the mutex the handler waits with, so the wake-up cannot fall between its
    // check and its wait. The flag is never cleared: later requests to /held are answered at once.
    void release() {
        std::lock_guard lock(mutex_);
        release_ = true;
        released_.notify_all();
    }
    // Atomic because the test's thread changes it while the server's threads read it.
    std::atomic<int> switchStatus{200};

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable released_;
    bool release_ = false;
};

struct State {
    bool offline, notice, notice2;
    bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& o, const State& s) {
    return o << "{offline " << s.offline << ", notices " << s.notice << s.notice2 << "}";
}

// An intercepted probe leaves the hub offline but shows neither notice, which is the only thing
// that tells it from a missing connection here.
const State kOnline{false, false, false}, kMissing{true, true, true}, kIntercepted{true, false, false};

/// A main scene whose hub probes `url`.
class ProbedHub {
  public:
    explicit ProbedHub(const std::string& url) {
        // Set before the scene is loaded, so the address and marker are in place however early the
        // hub asks for them.
        world.rt().setService(std::make_shared<engine::Deployment>(
            engine::Deployment{.probeUrl = url, .probeMarker = kMarker}));
        world.load(hub_test::mainSceneJson());
        hub = world.rt().find("MainData")->getComponent<maindata>();
    }
    State state() {
        return {hub->offline, world.rt().find("Canvas/Offline", true)->activeSelf(),
                world.rt().find("Canvas/Offline2", true)->activeSelf()};
    }
    /// The opposite of what a probe should lead to, so that a change shows the probe's answer arrived.
    void setOpposite(State s) {
        // Every field is flipped: for kIntercepted, which is true, false, false, the hub starts at
        // false, true, true. No single field can then match before the probe's answer is applied.
        hub->offline = !s.offline;
        world.rt().find("Canvas/Offline", true)->setActive(!s.notice);
        world.rt().find("Canvas/Offline2", true)->setActive(!s.notice2);
    }
    /// Runs frames (giving the probe's worker time) until the state is `want`, for at most 5 s of wall time.
    bool waitFor(State want) {
        // The limit is wall time because the answer comes from a real socket. Each pass also moves
        // the game on by 0.02 s, so a long wait can run into later probes too.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < until) {
            world.rt().frame();
            if (state() == want) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    HubWorld world;
    maindata* hub = nullptr;
};

TEST(HubConnectivity, AnswersAndTheirVerdicts) {
    ProbeServer server;
    struct Case {
        std::string url;
        State want;
    };
    // The status pages all carry the full kPage, so the status alone decides: 298 is still
    // accepted and 299 is not.
    const Case cases[] = {
        {server.url("/page"), kOnline},
        {server.url("/status/298"), kOnline},
        {server.url("/short"), kOnline},
        {server.url("/status/299"), kMissing},
        {server.url("/status/300"), kMissing},
        {server.url("/status/404"), kMissing},
        {server.url("/status/500"), kMissing},
        {server.url("/late"), kIntercepted},
        {server.url("/login"), kIntercepted},
        {"http://127.0.0.1:1/unreachable", kMissing},
        {"", kMissing},
    };
    for (const auto& c : cases) {
        ProbedHub p(c.url);
        p.setOpposite(c.want);
        p.world.rt().frames(49); // the first probe goes out 1 s after the first frame
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // This is the 50th frame, 49 × 0.02 = 0.98 s after the first. The sleep before it gives a
        // probe sent too early time to be answered, and this frame lets the hub take that answer
        // up.
        p.world.rt().frame();
        EXPECT_NE(p.state(), c.want) << c.url << ": probed before 1 s";
        p.world.rt().frames(2);
        EXPECT_TRUE(p.waitFor(c.want)) << c.url << ": got " << p.state() << ", want " << c.want;
    }
}

TEST(HubConnectivity, ProbesAgainEveryTenSeconds) {
    ProbeServer server;
    ProbedHub p(server.url("/switch"));
    p.setOpposite(kOnline);
    p.world.rt().frames(51);
    ASSERT_TRUE(p.waitFor(kOnline));
    server.switchStatus = 503;
    // The next probe goes out 10 s after the first, at 11 s.
    while (p.world.rt().clock().time() < 10.9)
        p.world.rt().frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    p.world.rt().frame();
    EXPECT_EQ(p.state(), kOnline);
    // Ten frames add 0.2 s, from about 10.9 to 11.1 s, which carries the clock past the second
    // probe.
    p.world.rt().frames(10);
    EXPECT_TRUE(p.waitFor(kMissing)) << p.state();
    server.switchStatus = 200;
    while (p.world.rt().clock().time() < 21.1)
        p.world.rt().frame();
    EXPECT_TRUE(p.waitFor(kOnline)) << p.state();
}

TEST(HubConnectivity, FramesGoOnWhileTheProbeWaits) {
    ProbeServer server;
    ProbedHub p(server.url("/held"));
    p.setOpposite(kOnline);
    // The server is released only after these frames, so a probe that blocked the frame loop would
    // stall here instead of reaching the check below.
    p.world.rt().frames(200); // 4 s of frames while the server holds its answer
    EXPECT_NE(p.state(), kOnline);
    server.release();
    EXPECT_TRUE(p.waitFor(kOnline)) << p.state();
}

} // namespace
