// file:// and jar:file:// reads, form encoding and the checks done before any transfer starts.
// No server is needed here.

#include "engine/core/log.h"
#include "engine/image/image_codec.h"
#include "engine/web/web_client.h"
#include "engine/web/web_request.h"
#include "tests/engine/web/frame_loop.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Repeatable content in which misplaced blocks show: i * 7 alone repeats every 256 bytes, and i /
// 251 shifts it. Byte 251 is 1757 + 1 = 1758, which the mask cuts to 222.
std::vector<std::uint8_t> sampleBytes(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// std::span has no operator==, so the bytes are copied into a vector that EXPECT_EQ can compare
// and print.
std::vector<std::uint8_t> asBytes(std::span<const std::uint8_t> s) {
    return {s.begin(), s.end()};
}

// Gives each test its own client, log capture and temporary folder. The client is installed as the
// current one before the test body, because WebRequest's factories take no client argument.
class LocalUrlTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WebClient::setCurrent(&client_);
    }
    // Uninstalls the client while it still exists; the fixture's members are destroyed after
    // TearDown().
    void TearDown() override { WebClient::setCurrent(nullptr); }

    fs::path write(const std::string& name, std::span<const std::uint8_t> bytes) {
        // Passed as pointer and length, so zero bytes in the content do not end it early.
        return tmp_.write(name, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    }

    // A zip as a package ships it, written with libzip.
    fs::path writeZip(const std::string& name,
                      const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& entries) {
        const fs::path path = dir_ / name;
        int error = 0;
        // ZIP_TRUNCATE discards an archive already at that path, so the result holds just the
        // given entries.
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(archive, nullptr);
        for (const auto& [entry, bytes] : entries) {
            // The last argument, 0, leaves the buffer with the caller: libzip neither copies nor
            // frees it. The bytes are read in zip_close(), so the entries must stay alive until
            // then; the reference parameter sees to that.
            zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
            // On success the archive takes over the source and the new entry's index comes back,
            // so 0 is a good result and -1 the failure.
            EXPECT_GE(zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
        }
        // This is where libzip writes the archive to disk; before it, there is nothing at the path
        // for a request to read.
        EXPECT_EQ(zip_close(archive), 0);
        return path;
    }

    WebClient client_;
    LogCapture log_;
    // Must stay declared before dir_, which is initialized from it; members are built in order of
    // declaration.
    const vestro::testing::TempFolder tmp_{"web"};
    const fs::path dir_ = tmp_.path();
};

} // namespace

TEST_F(LocalUrlTest, SmallFileIsDoneAtCreationInEveryUrlForm) {
    const auto bytes = sampleBytes(3000);
    const std::string path = write("Cache Folder/AllData0catb1.txt", bytes).string();
    // The same path with its space escaped. The loop reads one file through escaped URLs with an
    // empty host and with localhost, and through the short file: form with the space left as it
    // is.
    const std::string escaped = dir_.string() + "/Cache%20Folder/AllData0catb1.txt";
    for (const std::string& url : {"file://" + escaped, "file:" + path, "file://localhost" + escaped}) {
        SCOPED_TRACE(url);
        WebRequest r = WebRequest::get(url);
        ASSERT_TRUE(r.isDone()) << "no poll must be needed";
        EXPECT_FALSE(r.failed()) << r.error();
        EXPECT_EQ(r.result(), WebResult::Success);
        EXPECT_EQ(asBytes(r.bytes()), bytes);
        EXPECT_EQ(r.progress(), 1.0f);
    }
    // A request finished at creation is not left registered with the client.
    EXPECT_EQ(client_.activeCount(), 0u);
}

TEST_F(LocalUrlTest, EmptyFileIsAnEmptySuccess) {
    const std::string path = write("loved1.txt", {}).string();
    // Zero bytes read must not be mistaken for a failed read.
    WebRequest r = WebRequest::get("file://" + path);
    ASSERT_TRUE(r.isDone());
    EXPECT_FALSE(r.failed()) << r.error();
    EXPECT_TRUE(r.text().empty());
}

TEST_F(LocalUrlTest, BigFileIsReadOverFrames) {
    // 6 MiB, against the 3000 bytes above that were done at creation: a file this big goes to the
    // work thread.
    const auto bytes = sampleBytes(6 << 20);
    const std::string path = write("bundle$20210315081245000z", bytes).string();
    WebRequest r = WebRequest::get("file://" + path);
    // Holds even if the bytes are already read, since completion becomes visible through poll(),
    // which has not run yet.
    EXPECT_FALSE(r.isDone());
    EXPECT_GE(r.progress(), 0.0f);
    EXPECT_LE(r.progress(), 1.0f); // the work thread may have read it all already
    EXPECT_EQ(client_.activeCount(), 1u);
    // pollUntil() asks before it polls, so 0 would mean done without a poll, and -1 that the
    // frames ran out; at least 1 excludes both.
    const int frames = pollUntil(client_, [&] { return r.isDone(); });
    EXPECT_GE(frames, 1);
    ASSERT_FALSE(r.failed()) << r.error();
    EXPECT_EQ(asBytes(r.bytes()), bytes);
    EXPECT_EQ(client_.activeCount(), 0u);
}

TEST_F(LocalUrlTest, BigFileWithoutAClientIsReadAtOnce) {
    const auto bytes = sampleBytes(3 << 20);
    const std::string path = write("big.bin", bytes).string();
    // With no client there is no poll() to finish the read later, so even 3 MiB has to be read
    // inside get().
    WebClient::setCurrent(nullptr);
    WebRequest r = WebRequest::get("file://" + path);
    ASSERT_TRUE(r.isDone());
    EXPECT_EQ(asBytes(r.bytes()), bytes);
}

TEST_F(LocalUrlTest, DroppingABigReadMidwayStopsIt) {
    const std::string path = write("big.bin", sampleBytes(3 << 20)).string();
    {
        // The sole handle to the read; leaving the block drops it while the read is unfinished.
        WebRequest r = WebRequest::get("file://" + path);
        ASSERT_FALSE(r.isDone());
    }
    EXPECT_EQ(client_.activeCount(), 0u);
    // Polling after the drop checks that the client copes with a read whose request is gone.
    client_.poll();
}

TEST_F(LocalUrlTest, JarUrlsReadEntriesOfTheArchive) {
    const auto categories = sampleBytes(500);
    const auto bundle = sampleBytes(3 << 20);
    // The archive's own name contains a space, which the jar URLs below carry unescaped.
    const std::string apk =
        writeZip("base app.apk", {{"assets/Resources/CategoriesIDb1.txt", categories},
                                  {"assets/Resources/Product/12/shirt 1.pent", sampleBytes(99)},
                                  {"assets/Resources/big.bin", bundle}})
            .string();
    const std::string base = "jar:file://" + apk + "!/assets/Resources/";

    WebRequest small = WebRequest::get(base + "CategoriesIDb1.txt");
    ASSERT_TRUE(small.isDone());
    ASSERT_FALSE(small.failed()) << small.error();
    EXPECT_EQ(asBytes(small.bytes()), categories);

    // The %20 has to be decoded before the lookup, as the entry is stored as "shirt 1.pent".
    WebRequest escaped = WebRequest::get(base + "Product/12/shirt%201.pent");
    ASSERT_TRUE(escaped.isDone());
    EXPECT_FALSE(escaped.failed()) << escaped.error();
    EXPECT_EQ(escaped.bytes().size(), 99u);

    // Size decides for archive entries as it does for files: 500 bytes are done at creation, 3 MiB
    // need polling.
    WebRequest big = WebRequest::get(base + "big.bin");
    EXPECT_FALSE(big.isDone());
    ASSERT_GE(pollUntil(client_, [&] { return big.isDone(); }), 1);
    ASSERT_FALSE(big.failed()) << big.error();
    EXPECT_EQ(asBytes(big.bytes()), bundle);
}

TEST_F(LocalUrlTest, LocalReadFailuresEndAtCreationWithTheReason) {
    const std::string apk = writeZip("app.apk", {{"assets/a.txt", sampleBytes(10)}}).string();
    const std::string notZip = write("not-a-zip.apk", sampleBytes(100)).string();
    fs::create_directories(dir_ / "folder");
    // A URL that cannot be read, and a piece of text the log has to contain to explain why.
    struct Case {
        std::string url;
        std::string logMentions;
    };
    const Case cases[] = {
        {"file://" + (dir_ / "missing.txt").string(), "missing.txt"},
        {"file://" + (dir_ / "folder").string(), "not a regular file"},
        {"file://otherhost/etc/hosts", "malformed file URL"},
        {"jar:file://" + apk + "!/assets/b.txt", "'assets/b.txt' in " + apk},
        {"jar:file://" + apk + "!/", "names no file"},
        {"jar:file://" + apk + "/assets/a.txt", "no \"!/\""},
        {"jar:file://" + (dir_ / "none.apk").string() + "!/assets/a.txt", "cannot open archive"},
        {"jar:file://" + notZip + "!/assets/a.txt", "not-a-zip.apk"},
        {"jar:http://127.0.0.1/app.apk!/assets/a.txt", "local file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // Cleared for each case, so a line logged for an earlier URL cannot satisfy the checks
        // below.
        log_.clear();
        WebRequest r = WebRequest::get(c.url);
        ASSERT_TRUE(r.isDone());
        EXPECT_TRUE(r.failed());
        // Local read failures are reported as network errors, though no network is involved.
        EXPECT_TRUE(r.isNetworkError());
        EXPECT_TRUE(r.bytes().empty());
        EXPECT_TRUE(log_.contains(c.logMentions)) << "error: " << r.error();
        EXPECT_TRUE(log_.contains(c.url)) << "the log names the URL";
    }
    EXPECT_EQ(client_.activeCount(), 0u);
}

TEST_F(LocalUrlTest, TextureRequestDecodesALocalPicture) {
    Texture2D picture(5, 3, PixelFormat::RGBA32);
    // The red value is looked for again after decoding. PNG is lossless, so exactly 200 must come
    // back.
    picture.at(1, 2)[0] = 200;
    picture.at(1, 2)[3] = 255;
    const std::string png = write("Product/12/logo.png", encodePng(picture)).string();
    const std::string junk = write("Product/12/junk.png", sampleBytes(64)).string();

    WebRequest ok = WebRequest::getTexture("file://" + png);
    // Small as the file is, a texture request is not done at creation as a plain get() is: the
    // decoding has to be collected by a poll.
    ASSERT_GE(pollUntil(client_, [&] { return ok.isDone(); }), 1) << "decoded beside the frames";
    ASSERT_FALSE(ok.failed()) << ok.error();
    ASSERT_NE(ok.texture(), nullptr);
    EXPECT_EQ(ok.texture()->width(), 5);
    EXPECT_EQ(ok.texture()->at(1, 2)[0], 200);

    WebRequest bad = WebRequest::getTexture("file://" + junk);
    ASSERT_GE(pollUntil(client_, [&] { return bad.isDone(); }), 1);
    // The read itself worked and the decoding did not, so failed() is true while neither the
    // network nor the HTTP test is.
    EXPECT_EQ(bad.result(), WebResult::DataError);
    EXPECT_TRUE(bad.failed());
    EXPECT_FALSE(bad.isNetworkError());
    EXPECT_FALSE(bad.isHttpError());
    EXPECT_EQ(bad.texture(), nullptr);
    EXPECT_TRUE(log_.contains("junk.png"));

    // A plain GET decodes on demand; bytes that are no picture give null and a log line, not a failure.
    WebRequest plain = WebRequest::get("file://" + junk);
    EXPECT_FALSE(plain.failed());
    // Emptied after get() and before texture(), so the line found next must come from the decoding
    // that texture() triggers.
    log_.clear();
    EXPECT_EQ(plain.texture(), nullptr);
    EXPECT_TRUE(log_.contains("holds no picture"));
    EXPECT_NE(WebRequest::get("file://" + png).texture(), nullptr);
}

TEST_F(LocalUrlTest, RequestsThatCannotStartAreDoneAtCreation) {
    const std::string file = write("a.txt", sampleBytes(10)).string();
    // Holds the finished request itself: the requests are made while the table is built and
    // nothing polls before the checks.
    struct Case {
        WebRequest request;
        std::string errorMentions;
    };
    const Case cases[] = {
        {WebRequest{}, "empty request"},
        {WebRequest::get("http://[::1/x"), "malformed URL"},
        {WebRequest::get("no scheme at all"), "malformed URL"},
        {WebRequest::get("ftp://127.0.0.1/file"), "unsupported URL scheme \"ftp\""},
        {WebRequest::postForm("file://" + file, {{"a", "b"}}), "only be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.errorMentions);
        EXPECT_TRUE(c.request.isDone());
        EXPECT_TRUE(c.request.isNetworkError());
        EXPECT_NE(c.request.error().find(c.errorMentions), std::string::npos) << c.request.error();
    }
    EXPECT_EQ(client_.activeCount(), 0u);

    // The URL is well formed this time, so the missing client is the one reason left to fail.
    WebClient::setCurrent(nullptr);
    WebRequest orphan = WebRequest::get("http://127.0.0.1/");
    EXPECT_TRUE(orphan.isDone());
    EXPECT_EQ(orphan.error(), "no web client is running");
}

// The expected strings pin form encoding, which differs from path escaping: a space becomes "+",
// "~" is escaped as %7E, and "*-._" stay as they are. Escapes work on bytes, so the two UTF-8
// bytes of one accented letter give %C3%A9. A field with an empty name and value still adds "&=".
TEST(FormUrlEncode, KeepsOrderAndEscapesLikeAnHtmlForm) {
    struct Case {
        WebRequest::FormFields fields;
        std::string encoded;
    };
    const Case cases[] = {
        {{}, ""},
        {{{"key", "_Ab9"}, {"app", "Vestro"}, {"version", "V2"}}, "key=_Ab9&app=Vestro&version=V2"},
        {{{"z", "1"}, {"a", "2"}}, "z=1&a=2"},
        {{{"filepath", "[\"a b\", \"c\"]"}}, "filepath=%5B%22a+b%22%2C+%22c%22%5D"},
        {{{"q", "&=+%/?~*-._"}}, "q=%26%3D%2B%25%2F%3F%7E*-._"},
        {{{"name", "\xC3\xA9"}, {"", ""}}, "name=%C3%A9&="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formUrlEncode(c.fields), c.encoded);
}
