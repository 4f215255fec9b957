// Requests against real HTTP servers on 127.0.0.1.

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/web/web_client.h"
#include "engine/web/web_request.h"
#include "tests/engine/web/frame_loop.h"
#include "tests/engine/web/local_server.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>

using namespace engine;

namespace {

// Text that is really binary: it starts with a NUL and runs through high bytes, which catches code
// that stops at a terminator. The i / 509 term breaks the 256-byte period; byte 509 is 6617 + 1 =
// 6618, cut to 218.
std::string sampleText(std::size_t size) {
    std::string s(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        s[i] = static_cast<char>((i * 13 + i / 509) & 0xFF);
    return s;
}

// Runs a client against a server in the same process. The order of the members matters: they are
// destroyed from last to first, so the client goes before the server, and the server's thread is
// joined before the flags its handlers read disappear.
class WebRequestTest : public ::testing::Test {
  protected:
    void SetUp() override { WebClient::setCurrent(&client_); }
    void TearDown() override {
        release_ = true; // lets handlers that hold a request open return before the server stops
        WebClient::setCurrent(nullptr);
    }

    // Holds the answer back until the test ends (or 10 s pass), like a server that never replies.
    void addHangingRoute(const std::string& path) {
        server_.http.Get(path, [this](const httplib::Request&, httplib::Response& res) {
            // Counted before the wait, so a test can tell that the request has arrived while its
            // answer is still held back.
            ++hits_;
            // 2000 rounds of 5 ms make the 10 s limit; release_ is looked at in each round, so
            // teardown waits a few milliseconds rather than the full time.
            for (int i = 0; i < 2000 && !release_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            res.set_content("late", "text/plain");
        });
    }

    // Returns the frames spent, or -1 when they run out. Callers with several requests accept 0,
    // because polling for one request also drives the others and a later one may be done already.
    int await(const WebRequest& r) {
        return pollUntil(client_, [&] { return r.isDone(); });
    }

    // Atomic because the test thread sets it while handlers read it on the server's threads.
    std::atomic<bool> release_ = false;
    std::atomic<int> hits_ = 0;
    LocalServer server_;
    WebClient client_;
    LogCapture log_;
};

} // namespace

TEST_F(WebRequestTest, GetDeliversBodyAsBytesAndText) {
    const std::string binary = sampleText(70000); // has NUL and high bytes
    const std::string utf8 = "Kaos \xC3\xA9t\xC3\xA9 $^$ \xD8\xB4\xD9\x85\xD8\xB3$#$";
    server_.http.Get("/bin", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(binary, "application/octet-stream");
    });
    server_.http.Get("/api/categories", [&](const httplib::Request& req, httplib::Response& res) {
        // The body tells whether the query reached the server: a lost or altered brand gives
        // "wrong query".
        res.set_content(req.get_param_value("brand") == "1" ? utf8 : "wrong query",
                        "text/plain; charset=utf-8");
    });
    server_.http.Get("/api/products", [&](const httplib::Request& req, httplib::Response& res) {
        // Echoes the category as the server decoded it, so the comparison below covers both the
        // client's escaping and the server's reading.
        res.set_content(req.get_param_value("category"), "text/plain");
    });
    server_.http.Get("/moved",
                     [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/bin"); });
    server_.start();

    // The four requests are started before the first wait, so they are in progress together.
    WebRequest bin = WebRequest::get(server_.url("/bin"));
    WebRequest text = WebRequest::get(server_.url("/api/categories?brand=1"));
    WebRequest moved = WebRequest::get(server_.url("/moved"));
    WebRequest spaced =
        WebRequest::get(server_.url("/api/products?limit=10&category=Kaos Polos \xC3\xA9&brand=1"));
    EXPECT_FALSE(bin.isDone()) << "a network request never completes without a poll";
    for (const WebRequest* r : {&bin, &text, &moved, &spaced}) {
        SCOPED_TRACE(r->url());
        ASSERT_GE(await(*r), 0);
        EXPECT_EQ(r->result(), WebResult::Success) << r->error();
        // Holds for the redirected request too: it reports the status of the final answer, not
        // that of the redirect.
        EXPECT_EQ(r->status(), 200);
        EXPECT_TRUE(r->error().empty());
        EXPECT_EQ(r->progress(), 1.0f);
    }
    EXPECT_EQ(bin.text(), binary);
    EXPECT_EQ(bin.bytes().size(), binary.size());
    EXPECT_EQ(text.text(), utf8);
    EXPECT_EQ(moved.text(), binary) << "redirects are followed";
    EXPECT_EQ(spaced.text(), "Kaos Polos \xC3\xA9")
        << "a verbatim space or letter in a query is escaped, not refused";
    EXPECT_EQ(client_.activeCount(), 0u);
}

TEST_F(WebRequestTest, FormPostSendsFieldsInOrderUrlEncoded) {
    // The handler fills these strings on a server thread and the test reads them on its own, so
    // both sides take the lock. The handler lets go of it when it returns, before the answer is
    // sent.
    std::mutex mutex;
    std::string rawBody, contentType, decodedFilepath, method;
    server_.http.Post("/api/v2/getFileSignedUrl", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(mutex);
        rawBody = req.body;
        method = req.method;
        contentType = req.get_header_value("Content-Type");
        decodedFilepath = req.get_param_value("filepath");
        res.set_content("{\"code\":200}", "application/json");
    });
    server_.start();

    // Chosen for characters that would break a form if sent raw: quotes, a comma, spaces, a
    // two-byte letter, and the "&" and "=" that separate fields.
    const std::string names = "[\"siren_wagon_frenzy\", \"caf\xC3\xA9 & co=1\"]";
    WebRequest r = WebRequest::postForm(server_.url("/api/v2/getFileSignedUrl"),
                                        {{"key", "_0123456789abcdefABCDEF0123456789"},
                                         {"app", "Vestro"},
                                         {"version", "V2"},
                                         {"device", "android"},
                                         {"filepath", names}});
    ASSERT_GE(await(r), 1);
    ASSERT_FALSE(r.failed()) << r.error();
    EXPECT_EQ(r.text(), "{\"code\":200}");
    std::lock_guard lock(mutex);
    EXPECT_EQ(method, "POST");
    // The exact body below is compared as well, since a server's form parser would also accept
    // other orders and escapes.
    EXPECT_EQ(contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(rawBody, "key=_0123456789abcdefABCDEF0123456789&app=Vestro&version=V2&device=android&filepath="
                       "%5B%22siren_wagon_frenzy%22%2C+%22caf%C3%A9+%26+co%3D1%22%5D");
    EXPECT_EQ(decodedFilepath, names) << "the server's own form parser reads back what was sent";
}

TEST_F(WebRequestTest, HttpErrorsAndNetworkErrorsAreToldApart) {
    server_.http.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such product", "text/plain");
    });
    server_.http.Post("/api/v2/getFileSignedUrl", [](const httplib::Request&, httplib::Response& res) {
        res.status = 403;
        res.set_content("{\"code\":403,\"success\":false}", "application/json");
    });
    // The highest status below 400, where HTTP errors begin, so this one must still count as a
    // success.
    server_.http.Get("/teapot", [](const httplib::Request&, httplib::Response& res) { res.status = 399; });
    server_.start();

    // The expected outcome of one request. The status is 0 where no HTTP answer arrived, and the
    // body is what text() must return even for an error.
    struct Case {
        std::string name;
        WebRequest request;
        WebResult expected;
        long status;
        std::string body;
    };
    // Nothing listens on this port, so connecting fails without any server being involved.
    const std::string refused = "http://127.0.0.1:" + std::to_string(unusedLocalPort()) + "/api/categories";
    // The requests start as the table is built and run side by side. The name ending in ".invalid"
    // cannot resolve, as that top-level domain is reserved for such use.
    Case cases[] = {
        {"404", WebRequest::get(server_.url("/missing")), WebResult::HttpError, 404, "no such product"},
        {"403 on a post", WebRequest::postForm(server_.url("/api/v2/getFileSignedUrl"), {{"key", "wrong"}}),
         WebResult::HttpError, 403, "{\"code\":403,\"success\":false}"},
        {"399 is no error", WebRequest::get(server_.url("/teapot")), WebResult::Success, 399, ""},
        {"refused", WebRequest::get(refused), WebResult::NetworkError, 0, ""},
        {"unresolvable", WebRequest::get("http://nonexistent.invalid/"), WebResult::NetworkError, 0, ""},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GE(await(c.request), 0);
        EXPECT_EQ(c.request.result(), c.expected) << c.request.error();
        EXPECT_EQ(c.request.failed(), c.expected != WebResult::Success);
        EXPECT_EQ(c.request.isHttpError(), c.expected == WebResult::HttpError);
        EXPECT_EQ(c.request.isNetworkError(), c.expected == WebResult::NetworkError);
        EXPECT_EQ(c.request.status(), c.status);
        // An HTTP error keeps the server's body, here "no such product", so callers can read the
        // explanation; the network errors have none.
        EXPECT_EQ(c.request.text(), c.body);
        if (c.expected != WebResult::Success) {
            EXPECT_FALSE(c.request.error().empty());
            EXPECT_TRUE(log_.contains("web request failed: ")) << "reason logged";
            EXPECT_TRUE(log_.contains(c.request.url()));
        }
    }
    EXPECT_TRUE(log_.contains("HTTP 404"));
    EXPECT_TRUE(log_.contains("Connection refused") || log_.contains("Couldn't connect"));
    EXPECT_TRUE(log_.contains("nonexistent.invalid"));
}

TEST_F(WebRequestTest, TimeOutEndsARequestTheServerNeverAnswers) {
    addHangingRoute("/hang");
    server_.start();
    WebRequest r = WebRequest::get(server_.url("/hang"));
    // Set after get() and still in effect: the request has not been polled yet. The limit is far
    // below the 10 s for which the route holds its answer.
    r.setTimeout(0.2);
    ASSERT_GE(await(r), 1);
    EXPECT_TRUE(r.isNetworkError());
    EXPECT_EQ(r.error(), "timed out after 0.2 s");
    EXPECT_TRUE(r.bytes().empty());
    EXPECT_TRUE(log_.contains("timed out after 0.2 s"));
    // A count of 2 would mean that the request was sent again after the timeout.
    EXPECT_EQ(hits_, 1) << "the server got the request and held it";
    EXPECT_EQ(client_.activeCount(), 0u);
}

TEST_F(WebRequestTest, BodyCutShortIsAFailureWithoutBytes) {
    server_.http.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        // Announces 1000 bytes, sends 400 on the first call and gives up on the next, when the
        // offset is 400. The client can tell from the announced length that the body is
        // incomplete.
        res.set_content_provider(1000, "application/octet-stream",
                                 [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                     if (offset > 0) return false; // drops the connection 600 bytes early
                                     const std::string part(400, 'x');
                                     sink.write(part.data(), part.size());
                                     return true;
                                 });
    });
    server_.http.Get("/cut-chunked", [](const httplib::Request&, httplib::Response& res) {
        // No length is announced here, so the missing closing chunk is the one sign that the text
        // was cut; without that check half a record would pass for a whole one.
        res.set_chunked_content_provider("text/plain", [](std::size_t offset, httplib::DataSink& sink) {
            if (offset > 0) return false; // no closing chunk
            sink.write("$^$half a record", 16);
            return true;
        });
    });
    server_.start();
    for (const char* path : {"/cut", "/cut-chunked"}) {
        SCOPED_TRACE(path);
        // Cleared so that the path found in the log belongs to this request and not to the
        // previous one.
        log_.clear();
        WebRequest r = WebRequest::get(server_.url(path));
        ASSERT_GE(await(r), 1);
        EXPECT_TRUE(r.failed());
        EXPECT_TRUE(r.isNetworkError()) << r.error();
        EXPECT_TRUE(r.bytes().empty()) << "partial bytes are never handed out";
        EXPECT_TRUE(log_.contains(path));
    }
}

TEST_F(WebRequestTest, BodiesOverTheBoundAreRefusedWhileTheyCome) {
    // 65536 bytes, tried against a bound of the same size, which still fits, and against 65535,
    // which is one byte too few.
    const std::string body = sampleText(64 << 10);
    server_.http.Get("/sized", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(body, "application/octet-stream");
    });
    // No announced length: the bound is met while the bytes arrive.
    server_.http.Get("/endless", [&](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream",
                                         [&](std::size_t, httplib::DataSink& sink) {
                                             // Pieces of 4096 bytes with no end: 256 of them make
                                             // exactly the 1 MiB bound, and the next one exceeds
                                             // it.
                                             sink.write(body.data(), 4096);
                                             // Ends the stream at teardown at the latest, so that
                                             // a handler still sending cannot keep the server from
                                             // stopping.
                                             return !release_.load();
                                         });
    });
    server_.start();
    struct Case {
        const char* path;
        std::uint64_t bound;
        bool fits;
    } cases[] = {{"/sized", 64 << 10, true}, {"/sized", (64 << 10) - 1, false}, {"/endless", 1 << 20, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.bound));
        WebRequest r = WebRequest::get(server_.url(c.path));
        // The bound is set before the first poll, so it is in place when bytes start to arrive.
        r.setMaxBytes(c.bound);
        ASSERT_GE(await(r), 1);
        EXPECT_EQ(r.failed(), !c.fits) << r.error();
        // A body that fits has no error text to check.
        if (c.fits) continue;
        EXPECT_TRUE(r.isNetworkError());
        EXPECT_NE(r.error().find("larger than " + std::to_string(c.bound) + " bytes"), std::string::npos)
            << r.error();
        EXPECT_TRUE(r.bytes().empty());
    }
}

TEST_F(WebRequestTest, ProgressClimbsToOne) {
    // 1 MiB in pieces of at most 64 KiB takes 16 calls, so the handler's sleeps alone stretch the
    // transfer to 160 ms or more.
    const std::string body = sampleText(1 << 20);
    // Throttled: 64 KiB every 10 ms, so progress is seen between frames.
    server_.http.Get("/bundle", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(body.size(), "application/octet-stream",
                                 [&](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                     // The rest may be shorter than 64 KiB, hence the minimum;
                                     // httplib calls again with a higher offset until the
                                     // announced length is sent.
                                     sink.write(body.data() + offset,
                                                std::min<std::size_t>(length, 64 << 10));
                                     return true;
                                 });
    });
    server_.start();
    WebRequest r = WebRequest::get(server_.url("/bundle"));
    std::vector<float> seen;
    ASSERT_GE(pollUntil(client_,
                        [&] {
                            // Sampled in the condition, which pollUntil() evaluates once before
                            // each poll and once more when the request is done, so the final value
                            // is recorded too.
                            seen.push_back(r.progress());
                            return r.isDone();
                        }),
              1);
    ASSERT_FALSE(r.failed()) << r.error();
    EXPECT_EQ(r.text(), body);
    EXPECT_EQ(seen.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "never goes back";
    // Counts samples strictly between the ends, not distinct values. With about 1 ms per frame and
    // 10 ms per piece, several frames may see the same value.
    const auto between =
        std::count_if(seen.begin(), seen.end(), [](float p) { return p > 0.0f && p < 1.0f; });
    // Well below what 160 ms of frames can yield, which leaves room for a slow machine.
    EXPECT_GE(between, 5) << "intermediate values are reported";
}

TEST_F(WebRequestTest, ManyRequestsRunAtOnce) {
    std::atomic<int> running = 0, mostAtOnce = 0;
    server_.http.Get(R"(/api/productDetail/(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        const int now = ++running;
        // Raises the maximum without a lock. If now is 3 and the stored value 2, it is swapped in;
        // if another handler has stored 4 meanwhile, the exchange fails, loads 4 into seen, and
        // the loop ends as 3 is not above 4.
        for (int seen = mostAtOnce; now > seen && !mostAtOnce.compare_exchange_weak(seen, now);) {
        }
        // Keeps each request open long enough for others to overlap with it; instant answers might
        // never be seen together.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        res.set_content("detail " + req.matches[1].str(), "text/plain");
        // Counted down before the handler returns, and so before the answer is sent. The client
        // cannot reuse the connection while the old request still counts, which keeps the upper
        // limit below exact.
        --running;
    });
    server_.start();
    std::vector<WebRequest> requests;
    for (int id = 0; id < 40; ++id)
        requests.push_back(WebRequest::get(server_.url("/api/productDetail/" + std::to_string(id))));
    // Requests waiting for a free connection count as active, not just those being transferred.
    EXPECT_EQ(client_.activeCount(), 40u);
    ASSERT_GE(pollUntil(client_,
                        [&] {
                            return std::all_of(requests.begin(), requests.end(),
                                               [](const WebRequest& r) { return r.isDone(); });
                        }),
              1);
    for (int id = 0; id < 40; ++id) {
        EXPECT_FALSE(requests[id].failed()) << requests[id].error();
        // Matches every answer to its own request, which catches bodies mixed up between parallel
        // transfers.
        EXPECT_EQ(requests[id].text(), "detail " + std::to_string(id));
    }
    // The lower bound shows real overlap; the upper one shows that the 40 requests are queued over
    // a few connections instead of opening one each.
    EXPECT_GE(mostAtOnce, 4) << "requests overlapped on the server";
    EXPECT_LE(mostAtOnce, 6) << "at most 6 connections to one host";
    EXPECT_EQ(client_.activeCount(), 0u);
}

TEST_F(WebRequestTest, LastHandleGoneAbortsTheTransfer) {
    addHangingRoute("/hang");
    server_.start();
    // Optional, so that this handle can be destroyed by reset() while the copy lives on.
    std::optional<WebRequest> first = WebRequest::get(server_.url("/hang"));
    // Waits until the server holds the request, so that what is dropped later is a transfer under
    // way and not one still to be sent.
    ASSERT_GE(pollUntil(client_, [&] { return hits_ == 1; }), 0);
    WebRequest copy = *first;
    first.reset();
    EXPECT_EQ(client_.activeCount(), 1u) << "a copy keeps it running";
    EXPECT_FALSE(copy.isDone());

    // Assigning an empty request releases the last handle. The count must fall at once, without a
    // poll.
    copy = WebRequest{};
    EXPECT_EQ(client_.activeCount(), 0u);
    // Checks that polling still works after a transfer was removed between two frames.
    client_.poll();

    WebRequest stopped = WebRequest::get(server_.url("/hang"));
    // Ends the request while a handle remains, so the outcome can be read: it is a network error
    // straight away, with no poll in between.
    stopped.abort();
    EXPECT_TRUE(stopped.isNetworkError());
    EXPECT_EQ(stopped.error(), "aborted");
    EXPECT_EQ(client_.activeCount(), 0u);
}

TEST_F(WebRequestTest, ClientShutDownEndsRunningRequests) {
    addHangingRoute("/hang");
    server_.start();
    // Declared outside the block so that it outlives its client; the request must stay readable
    // after the client is gone.
    WebRequest r;
    {
        WebClient shortLived;
        // Takes the place of the fixture's client, so get() below starts its request on the
        // short-lived one.
        WebClient::setCurrent(&shortLived);
        r = WebRequest::get(server_.url("/hang"));
        shortLived.poll();
        EXPECT_FALSE(r.isDone());
    }
    // The fixture's client is not put back: the current client is null until someone installs one.
    EXPECT_EQ(WebClient::current(), nullptr) << "a dying client uninstalls itself";
    EXPECT_TRUE(r.isNetworkError());
    EXPECT_EQ(r.error(), "web client shut down");
}

TEST_F(WebRequestTest, TextureRequestDecodesTheDownloadedPicture) {
    Texture2D picture(8, 4, PixelFormat::RGB24);
    // Row 3 of 4 is the top one, so y counts upwards from the bottom; a decoder that did not flip
    // the rows would put the green elsewhere.
    picture.at(7, 3)[1] = 255; // top-right pixel green
    const std::vector<std::uint8_t> png = encodePng(picture);
    const std::vector<std::uint8_t> jpeg = encodeJpeg(picture, 75);
    server_.http.Get("/shirt.png", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(reinterpret_cast<const char*>(png.data()), png.size(), "image/png");
    });
    server_.http.Get("/shirt.jpg", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(reinterpret_cast<const char*>(jpeg.data()), jpeg.size(), "image/jpeg");
    });
    server_.http.Get("/error-page.jpg", [](const httplib::Request&, httplib::Response& res) {
        // A login page delivered with status 200 in place of a picture: the transfer succeeds and
        // the decoding must fail.
        res.set_content("<html>login</html>", "text/html");
    });
    server_.start();

    WebRequest png1 = WebRequest::getTexture(server_.url("/shirt.png"));
    WebRequest jpg1 = WebRequest::getTexture(server_.url("/shirt.jpg"));
    WebRequest bad = WebRequest::getTexture(server_.url("/error-page.jpg"));
    for (const WebRequest* r : {&png1, &jpg1, &bad})
        ASSERT_GE(await(*r), 0);

    ASSERT_FALSE(png1.failed()) << png1.error();
    ASSERT_NE(png1.texture(), nullptr);
    // PNG is lossless, so the pixel is compared exactly; the JPEG is checked by its size alone, as
    // its colours may shift.
    EXPECT_EQ(png1.texture()->at(7, 3)[1], 255);
    ASSERT_FALSE(jpg1.failed()) << jpg1.error();
    EXPECT_EQ(jpg1.texture()->width(), 8);
    EXPECT_EQ(jpg1.texture()->height(), 4);
    // The status stays 200 beside the data error, so a caller can see that the server answered and
    // the content was at fault.
    EXPECT_EQ(bad.result(), WebResult::DataError);
    EXPECT_EQ(bad.status(), 200);
    EXPECT_TRUE(log_.contains("error-page.jpg: no picture"));
}

// Decoding a big picture or reading a big file is work for the client's work thread: the frames that
// start, poll and collect such requests spend a small part of what one decode costs the main thread.
TEST_F(WebRequestTest, BigPicturesAndFilesAreDecodedAndReadOffTheMainThread) {
    Texture2D picture(2048, 2048, PixelFormat::RGB24);
    for (int y = 0; y < 2048; ++y)
        for (int x = 0; x < 2048; ++x)
            picture.at(x, y)[0] = static_cast<std::uint8_t>((x * 31 + y * 17) % 253);
    const std::vector<std::uint8_t> jpeg = encodeJpeg(picture, 95);
    const std::string big = sampleText(24 << 20);
    server_.http.Get("/big.jpg", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(reinterpret_cast<const char*>(jpeg.data()), jpeg.size(), "image/jpeg");
    });
    server_.start();
    const vestro::testing::TempFolder dir("web-work");
    const auto jpegFile = dir.write("big.jpg", {reinterpret_cast<const char*>(jpeg.data()), jpeg.size()});
    const auto bigFile = dir.write("bundle.bin", big);

    double cpu = threadCpuSeconds();
    // Decoded once on this thread for two purposes: its CPU time is the yardstick, and its pixels
    // are the reference for the two requests.
    const DecodedImage here = decodeImage(jpeg);
    const double oneDecode = threadCpuSeconds() - cpu;
    ASSERT_TRUE(here);

    // Measures from the start of the requests to the last poll. CPU time of this thread leaves out
    // both the sleeps between frames and the work done on other threads.
    cpu = threadCpuSeconds();
    WebRequest fromWeb = WebRequest::getTexture(server_.url("/big.jpg"));
    WebRequest fromFile = WebRequest::getTexture("file://" + jpegFile.string());
    WebRequest file = WebRequest::get("file://" + bigFile.string());
    EXPECT_FALSE(fromFile.isDone());
    for (const WebRequest* r : {&fromWeb, &fromFile, &file})
        ASSERT_GE(await(*r), 0);
    const double mainThread = threadCpuSeconds() - cpu;

    for (const WebRequest* r : {&fromWeb, &fromFile}) {
        ASSERT_FALSE(r->failed()) << r->error();
        ASSERT_NE(r->texture(), nullptr);
        EXPECT_EQ(r->texture()->width(), 2048);
        // Exact equality is fair even for a lossy format, because the same JPEG bytes are decoded
        // in both cases.
        EXPECT_TRUE(std::equal(here.texture->pixels().begin(), here.texture->pixels().end(),
                               r->texture()->pixels().begin()));
    }
    ASSERT_FALSE(file.failed()) << file.error();
    EXPECT_EQ(file.text(), big);
    // Two decodes and a 24 MiB read together may cost this thread a quarter of one decode: if that
    // took 40 ms, the limit is 10 ms. Measuring against a decode on the same machine avoids a
    // fixed time limit.
    EXPECT_LT(mainThread, oneDecode / 4) << "one decode " << oneDecode << " s";
    EXPECT_EQ(client_.activeCount(), 0u);
}
