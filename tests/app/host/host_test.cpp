// A Host runs web requests inside the frame: tasks awaiting them resume with the answer.

#include "app/host/host.h"

#include "engine/web/web_request.h"
#include "platform/engine.h"
#include "tests/support/temp_folder.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace {

// Keeps the answer in the component, where a test can read it after the task has ended. finished
// is set last, so once it is true body and error are filled in.
struct Fetcher : engine::Component {
    std::string url, body, error;
    bool finished = false;
    engine::Task fetch() {
        auto r = engine::WebRequest::get(url);
        co_await r;
        body = r.text();
        error = r.failed() ? r.error() : "";
        finished = true;
    }
};

TEST(HostTest, TaskAwaitsALocalFileWithoutSpendingAFrame) {
    const vestro::testing::TempFolder dir("host");
    vestro::Host host;
    const auto file = dir.write("loved1.txt", "ftf12t$#$");
    auto& f = host.runtime().scene().createObject("F").addComponent<Fetcher>();
    f.url = "file://" + file.string();
    f.startTask(f.fetch());
    // No frame() was called, so the task must have run to its end inside startTask.
    EXPECT_TRUE(f.finished);
    EXPECT_EQ(f.body, "ftf12t$#$");
}

TEST(HostTest, HttpAnswerArrivesThroughTheFrameLoop) {
    httplib::Server server;
    server.Get("/probe", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello", "text/plain");
    });
    // The system picks a free port, so the test can't clash with another server on the machine.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    {
        vestro::Host host; // goes first, closing its connections, so the server stops at once
        auto& f = host.runtime().scene().createObject("F").addComponent<Fetcher>();
        f.url = "http://127.0.0.1:" + std::to_string(port) + "/probe";
        f.startTask(f.fetch());
        // The answer comes over a real socket, so frames are spaced by a millisecond. The limit of
        // 2000 rounds makes a lost answer fail the checks below instead of hanging.
        for (int i = 0; i < 2000 && !f.finished; ++i) {
            host.runtime().frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(f.finished);
        EXPECT_EQ(f.body, "hello");
        EXPECT_EQ(f.error, "");
    }
    // stop() makes listen_after_bind return on the other thread; without it join() would wait
    // forever.
    server.stop();
    t.join();
}

} // namespace
