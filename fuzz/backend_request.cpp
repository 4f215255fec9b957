// The back end's request handling from raw bytes: the HTTP parser, the routing and every handler
// that reads outside input (catalogue queries, the signed-URL form, signed addresses, the location
// key). The bytes are served as one connection; several requests may follow each other on it.

#include "engine/core/log.h"
#include "fuzz_folder.h"
#include "server/catalogue_database.h"
#include "server/catalogue_routes.h"
#include "server/content_server.h"
#include "server/location_service.h"
#include "server/probe_page.h"
#include "server/signed_url_service.h"

#include <httplib.h>

#include <cstddef>
#include <cstdint>

namespace {

// Reads the request from memory and throws the answer away.
class MemoryStream : public httplib::Stream {
  public:
    MemoryStream(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool is_readable() const override { return at_ < size_; }
    bool is_writable() const override { return true; }
    // Hands out at most what is left and then 0, which the parser takes as the end of the
    // connection. With 10 bytes of input and 7 consumed, a read of 100 returns 3.
    ssize_t read(char* ptr, size_t size) override {
        std::size_t n = std::min(size, size_ - at_);
        std::copy_n(data_ + at_, n, ptr);
        at_ += n;
        return static_cast<ssize_t>(n);
    }
    // Claims that everything was written, so a handler's answer runs to its end instead of
    // stopping at a write error.
    ssize_t write(const char*, size_t size) override { return static_cast<ssize_t>(size); }
    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 40000;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = "127.0.0.1";
        port = 8080;
    }
    socket_t socket() const override { return INVALID_SOCKET; }
    bool finished() const { return at_ >= size_; }

  private:
    // Not a copy: the stream must not outlive the input buffer, which belongs to the fuzzer and
    // lasts for one call.
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// process_request is protected in httplib::Server; making it public lets an input be served
// without a socket or a listening thread.
class FuzzServer : public httplib::Server {
  public:
    using httplib::Server::process_request;
};

// Registers the back end's handlers straight on the httplib server, with patterns and handlers
// passed on unchanged.
class DirectRoutes : public backend::RouteTable {
  public:
    explicit DirectRoutes(httplib::Server& server) : server_(server) {}
    void get(const std::string& pattern, backend::Handler handler) override { server_.Get(pattern, handler); }
    void post(const std::string& pattern, backend::Handler handler) override {
        server_.Post(pattern, handler);
    }
    void remove(const std::string& pattern, backend::Handler handler) override {
        server_.Delete(pattern, handler);
    }

  private:
    httplib::Server& server_;
};

// Product 12 refers to brand "1", category "10" and the picture tee.jpg. Keep these in step with
// each other and with the file written in server(), so that queries have something to find.
const std::string catalogueJson = R"({
  "brands": [{"id": "1", "name": "Originals"}],
  "categories": [{"id": "10", "name": "Shirts"}],
  "products": [{"id": 12, "brand": "1", "category": "10", "title": "Siren Tee", "subtitle": "IDR 149.000",
                "description": "Wagon print.", "link": "https://shop.example/12", "image": "tee.jpg",
                "images": ["tee.jpg"]}]
})";

FuzzServer& server() {
    // The lambda runs once, on the first input; later inputs reuse the same server, routes and
    // store. Setup is thus paid for only once, but whatever a handler changes in them stays for
    // the inputs that follow.
    static FuzzServer& instance = []() -> FuzzServer& {
        static FuzzServer s;
        engine::Log::setStdout(false);
        const auto& data = fuzzing::scratchFolder();
        std::filesystem::create_directories(data / "pictures");
        std::filesystem::create_directories(data / "bundles");
        // The files are written before the store is opened and the import runs, since both are
        // given this folder through config.dataDir. The picture and the bundle hold only a few
        // placeholder bytes.
        fuzzing::writeBytes(data / "catalogue.json", catalogueJson.data(), catalogueJson.size());
        fuzzing::writeBytes(data / "pictures" / "tee.jpg", "jpeg", 4);
        fuzzing::writeBytes(data / "bundles" / "sample_bundle", "bundle", 6);
        DirectRoutes routes(s);
        backend::ServerConfig config;
        config.dataDir = data;
        std::vector<std::string> notes;
        std::shared_ptr<backend::CatalogueStore> store = backend::openCatalogueStore(config, notes);
        backend::importOnStart(*store, config, notes);
        backend::registerCatalogueRoutes(routes, {store, data / "pictures", ""});
        backend::SigningSetup signing;
        signing.key = {"VESTROLOCALKEY", "fuzz-signing-secret", "us-east-1", "s3"};
        signing.bundlesDir = data / "bundles";
        backend::registerSignedUrlService(routes, {signing, std::string("_fuzzkey"), "vestro", "owner"});
        backend::registerContentServer(routes, signing);
        backend::registerLocationService(routes, std::string("fuzzlocation"), "Indonesia");
        backend::registerProbePage(routes, "/", "http://schema.org/WebPage");
        return s;
    }();
    return instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzServer& s = server();
    MemoryStream stream(data, size);
    // Serves requests that follow each other on the connection until the input is used up, a
    // request fails or the connection is closed. The limit of 8 bounds the time one input can
    // take, however many tiny requests it holds.
    for (int request = 0; request < 8 && !stream.finished(); ++request) {
        bool closed = false;
        if (!s.process_request(stream, false, closed, nullptr) || closed) break;
    }
    // libFuzzer expects 0 for an input that was run normally.
    return 0;
}
