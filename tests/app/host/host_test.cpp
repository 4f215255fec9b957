// A Host runs web requests inside the frame: tasks awaiting them resume with the answer.

#include "app/host/host.h"

#include "engine/web/web_request.h"
#include "platform/engine.h"

#include <httplib.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {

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
    vestro::Host host;
    auto dir = std::filesystem::temp_directory_path() / ("vestro_host_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "loved1.txt") << "ftf12t$#$";
    auto& f = host.runtime().scene().createObject("F").addComponent<Fetcher>();
    f.url = "file://" + (dir / "loved1.txt").string();
    f.startTask(f.fetch());
    EXPECT_TRUE(f.finished);
    EXPECT_EQ(f.body, "ftf12t$#$");
    std::filesystem::remove_all(dir);
}

TEST(HostTest, HttpAnswerArrivesThroughTheFrameLoop) {
    httplib::Server server;
    server.Get("/probe", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello", "text/plain");
    });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    {
        vestro::Host host; // goes first, closing its connections, so the server stops at once
        auto& f = host.runtime().scene().createObject("F").addComponent<Fetcher>();
        f.url = "http://127.0.0.1:" + std::to_string(port) + "/probe";
        f.startTask(f.fetch());
        for (int i = 0; i < 2000 && !f.finished; ++i) {
            host.runtime().frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(f.finished);
        EXPECT_EQ(f.body, "hello");
        EXPECT_EQ(f.error, "");
    }
    server.stop();
    t.join();
}

} // namespace
