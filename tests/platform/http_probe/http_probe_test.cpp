// The probe against real servers on 127.0.0.1.

#include "platform/http_probe.h"
#include "tests/engine/web/local_server.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace engine;

namespace {

// Far longer than the 80 characters a probe keeps. The schema.org address ends at character 66, so
// it falls inside the kept part, and the text is plain ASCII, so substr(0, 80) cuts at the same
// place by bytes or by characters.
const std::string kPage = "<!DOCTYPE html><html itemscope itemtype=\"http://schema.org/WebPage\" lang=\"en\">"
                          "<head><title>Probe</title></head><body>" +
                          std::string(5000, 'x') + "</body></html>";

// Stands in for the frame loop: the test only looks at isDone() between "frames".
void awaitProbe(const HttpProbe& probe) {
    // Allows 5000 sleeps of 2 ms, at least 10 seconds, so a stuck probe fails the test and does
    // not hang it.
    for (int frame = 0; frame < 5000 && !probe.isDone(); ++frame)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // ASSERT leaves just this helper, not the calling test, which goes on with its own checks
    // after a failure.
    ASSERT_TRUE(probe.isDone());
}

// Routes are registered in SetUp before the server starts, and the tests then reach them through
// server_.url().
class HttpProbeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The captured digits become the response status, so one route serves the whole status
        // table with the same body.
        server_.http.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1].str());
            res.set_content(kPage, "text/html");
        });
        server_.http.Get("/short", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html>hi</html>", "text/html");
        });
        server_.http.Get("/portal",
                         [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/login"); });
        server_.http.Get("/login", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><title>Sign in to the hotspot</title></html>", "text/html");
        });
        // Holds the answer back until TearDown sets release_, or for 2000 sleeps of 5 ms, at least
        // 10 seconds. That is long enough for a short time-out or a dropped probe to come first.
        server_.http.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
            for (int i = 0; i < 2000 && !release_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.set_content(kPage, "text/html");
        });
        server_.start();
    }
    // Lets a handler still waiting in /hang finish before server_ is destroyed, which happens
    // after TearDown.
    void TearDown() override { release_ = true; }

    // Written by the test and read by the server's handler, hence atomic. Declared before server_,
    // it is destroyed after it, so a handler can still read it while the server shuts down.
    std::atomic<bool> release_ = false;
    LocalServer server_;
};

} // namespace

TEST_F(HttpProbeTest, StatusRulesOnARealServer) {
    struct Case {
        int status;
        bool bodyKept;
        bool isFinalAnswer;
    };
    // HTTP makes 1xx an interim answer: a server that sends 199 and a body gives no final answer at
    // all, which the probe also reads as "" (the rule itself is covered by the ProbeText tests).
    const Case cases[] = {
        {199, false, false}, {200, true, true}, {298, true, true}, {299, false, true}, {300, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        HttpProbe probe = HttpProbe::start(server_.url("/status/" + std::to_string(c.status)));
        awaitProbe(probe);
        EXPECT_EQ(probe.answered(), c.isFinalAnswer) << probe.error();
        EXPECT_EQ(probe.status(), c.isFinalAnswer ? c.status : 0);
        EXPECT_EQ(probe.result(), c.bodyKept ? kPage.substr(0, 80) : "");
    }
}

TEST_F(HttpProbeTest, ReadsOnlyTheFirstCharacters) {
    HttpProbe probe = HttpProbe::start(server_.url("/status/200"));
    awaitProbe(probe);
    EXPECT_EQ(probe.body(), kPage.substr(0, 80)) << "the rest of the page is not kept";
    EXPECT_NE(probe.result().find("schema.org/WebPage"), std::string::npos);
}

TEST_F(HttpProbeTest, ShortBodyLeavesTheRestOfTheBufferNul) {
    HttpProbe probe = HttpProbe::start(server_.url("/short"));
    awaitProbe(probe);
    // The page is 15 characters, so 65 NULs fill it up to 80. They are built by count because a
    // string literal would be cut at its first NUL.
    const std::string expected = "<html>hi</html>" + std::string(65, '\0');
    EXPECT_EQ(probe.result(), expected);
    EXPECT_EQ(probe.result().size(), 80u);
}

// The reported status and text belong to /login, the page at the end of the redirect, not to the
// redirect answer from /portal.
TEST_F(HttpProbeTest, FollowsRedirectsToWhatTheNetworkShows) {
    HttpProbe probe = HttpProbe::start(server_.url("/portal"));
    awaitProbe(probe);
    EXPECT_EQ(probe.status(), 200);
    EXPECT_NE(probe.result().find("Sign in to the hotspot"), std::string::npos);
}

TEST_F(HttpProbeTest, NoAnswerGivesAnEmptyResultAndAReason) {
    const std::string refused = "http://127.0.0.1:" + std::to_string(unusedLocalPort()) + "/";
    struct Case {
        std::string url;
        double timeout;
    };
    // Four ways to get no answer: a port with no listener, a host name under the reserved .invalid
    // domain, an address with an unclosed bracket, and a server that stays silent past the 0.2
    // second limit.
    const Case cases[] = {{refused, 5.0},
                          {"http://nonexistent.invalid/", 5.0},
                          {"http://[::1/", 5.0},
                          {server_.url("/hang"), 0.2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        HttpProbe probe = HttpProbe::start(c.url, kProbeLength, c.timeout);
        awaitProbe(probe);
        EXPECT_FALSE(probe.answered());
        EXPECT_EQ(probe.status(), 0);
        EXPECT_EQ(probe.result(), "");
        EXPECT_FALSE(probe.error().empty());
    }
}

TEST_F(HttpProbeTest, DroppingARunningProbeStopsItsWorker) {
    const auto before = std::chrono::steady_clock::now();
    {
        HttpProbe probe = HttpProbe::start(server_.url("/hang"), kProbeLength, 30.0);
        // Gives the worker time to get into the request, so that leaving the block drops a probe
        // that is still running. The 5 second limit below is also shorter than the 10 seconds
        // /hang may hold its answer.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(probe.isDone());
    }
    // The worker was woken and joined; it did not sit out the 30 s time-out.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    // A probe that was not started counts as done, so a loop waiting on isDone() ends at once.
    HttpProbe empty;
    EXPECT_TRUE(empty.isDone());
    EXPECT_EQ(empty.result(), "");
}
