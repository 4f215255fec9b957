// Throughput of the reference back end over loopback: catalogue pages, signed-URL answers and
// bundle downloads through the signed address.

#include "engine/core/log.h"
#include "server/backend.h"
#include "server/digest.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// One server for all benchmarks: a data folder in the temp folder with 1 MiB and 50 MiB bundles.
struct BenchServer {
    // The order matters: the data folder is filled before the server is created on it, and the
    // constructor returns only once a request has been answered, so no benchmark times the
    // start-up.
    BenchServer() {
        engine::Log::setStdout(false);
        // The random suffix gives each run a folder of its own, so the destructor's remove_all
        // does not take away one that another run is using.
        dir = fs::temp_directory_path() / ("vestro-bench-backend-" + backend::randomHex(6));
        fs::create_directories(dir / "bundles");
        fs::create_directories(dir / "pictures");
        std::ofstream(dir / "catalogue.json") << catalogue();
        // 1 << 20 is 1048576 bytes and 50 << 20 is 52428800, the same figures the download
        // benchmarks check against. Each temporary stream closes at the end of its statement, so
        // the files are complete before the server starts.
        for (auto [name, size] : {std::pair{"one_mib", 1 << 20}, {"fifty_mib", 50 << 20}})
            std::ofstream(dir / "bundles" / name, std::ios::binary) << std::string(std::size_t(size), 'b');
        backend::ServerConfig config;
        config.dataDir = dir;
        backend::Secrets secrets;
        secrets.accessKey = "_bench";
        secrets.signingSecret = "bench-secret";
        server = std::make_unique<backend::Backend>(config, secrets);
        // The port is stored before the thread starts, so the polling below and later the
        // benchmarks read it without a lock.
        port = server->bind();
        thread = std::thread([this] { server->run(); });
        // Any HTTP answer ends the wait, even an error status, because the result is false only
        // when no response came back.
        while (!httplib::Client("127.0.0.1", port).Get("/"))
            std::this_thread::yield();
    }
    // run() has to return before join() can, hence stop() first; the folder goes last, when the
    // server thread no longer runs.
    ~BenchServer() {
        server->stop();
        thread.join();
        fs::remove_all(dir);
    }

    static std::string catalogue() {
        nlohmann::json products = nlohmann::json::array();
        // id % 3 yields "0", "1" and "2", matching the three categories below (id 200 lands in
        // "2"), while all products share brand "1", which the page benchmarks ask for.
        for (int id = 1; id <= 200; ++id)
            products.push_back({{"id", id},
                                {"brand", "1"},
                                {"category", std::to_string(id % 3)},
                                {"title", "Product " + std::to_string(id)},
                                {"subtitle", "IDR 149.000"},
                                {"description", "A shirt."},
                                {"link", "https://shop.example/"},
                                {"image", "p.jpg"},
                                {"images", {"p.jpg", "q.png"}}});
        return nlohmann::json{
            {"brands", {{{"id", "1"}, {"name", "B"}}}},
            {"categories",
             {{{"id", "0"}, {"name", "A"}}, {{"id", "1"}, {"name", "B"}}, {{"id", "2"}, {"name", "C"}}}},
            {"products", products}}
            .dump();
    }

    std::string signedTarget(const std::string& name) {
        httplib::Client client("127.0.0.1", port);
        auto res = client.Post("/api/v2/getFileSignedUrl", "key=_bench&filepath=" + name,
                               "application/x-www-form-urlencoded");
        std::string url = nlohmann::json::parse(res->body)["data"][0]["url"];
        // Drops scheme, host and port but keeps everything from "/bundles/" on, including any
        // query, since the clients here take a path. Without that part in the URL, find gives npos
        // and substr throws.
        return url.substr(url.find("/bundles/"));
    }

    fs::path dir;
    std::unique_ptr<backend::Backend> server;
    int port = 0;
    std::thread thread;
};

BenchServer& benchServer() {
    // Built on the first call and shared by all benchmarks until the process exits; each benchmark
    // calls this before its loop, so the set-up is not timed.
    static BenchServer s;
    return s;
}

void BM_ProductPage(benchmark::State& state) {
    httplib::Client client("127.0.0.1", benchServer().port);
    for (auto _ : state) {
        // Offset 100 falls in the middle of the 200 products.
        auto res = client.Get("/api/products?limit=10&offset=100&category=&brand=1");
        if (!res || res->status != 200) state.SkipWithError("request failed");
        benchmark::DoNotOptimize(res->body);
    }
}
BENCHMARK(BM_ProductPage)->Unit(benchmark::kMicrosecond);

// The same page while 20 other connections sit on half-sent requests: each of them holds a worker
// until its request times out, and a prompt client must still get its answer at once (well under
// 100 ms; the row above is the time without them).
void BM_ProductPageWhileConnectionsStall(benchmark::State& state) {
    std::vector<int> stalled;
    for (int i = 0; i < 20; ++i) {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(benchServer().port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            state.SkipWithError("cannot connect");
            // The error set before the loop makes the timed loop below run no iterations; the
            // sockets already collected are still closed at the end.
            break;
        }
        // The text stops inside a header, without the blank line that ends a request head, so the
        // server has to go on waiting for the rest.
        std::string head = "GET /api/products HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
        // MSG_NOSIGNAL turns a connection closed by the peer into an error return instead of a
        // SIGPIPE that would end the process.
        send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        stalled.push_back(fd);
    }
    httplib::Client client("127.0.0.1", benchServer().port);
    for (auto _ : state) {
        auto res = client.Get("/api/products?limit=10&offset=100&category=&brand=1");
        if (!res || res->status != 200) state.SkipWithError("request failed");
        benchmark::DoNotOptimize(res->body);
    }
    // The library may call this function several times while it settles the iteration count;
    // closing here lets each call start with its own 20 connections.
    for (int fd : stalled)
        close(fd);
}
BENCHMARK(BM_ProductPageWhileConnectionsStall)->Unit(benchmark::kMicrosecond);

void BM_SignedUrlAnswer(benchmark::State& state) {
    httplib::Client client("127.0.0.1", benchServer().port);
    for (auto _ : state) {
        auto res = client.Post("/api/v2/getFileSignedUrl",
                               "key=_bench&app=Vestro&version=V2&device=android&filepath=one_mib",
                               "application/x-www-form-urlencoded");
        if (!res || res->status != 200) state.SkipWithError("request failed");
        benchmark::DoNotOptimize(res->body);
    }
}
BENCHMARK(BM_SignedUrlAnswer)->Unit(benchmark::kMicrosecond);

void BM_SignedDownload(benchmark::State& state, const char* name, std::int64_t size) {
    // The address is fetched once, outside the timing, and reused by every iteration, so the loop
    // measures downloads alone.
    std::string target = benchServer().signedTarget(name);
    httplib::Client client("127.0.0.1", benchServer().port);
    for (auto _ : state) {
        auto res = client.Get(target);
        // Comparing the length also rejects a truncated body that came with status 200.
        if (!res || res->status != 200 || std::int64_t(res->body.size()) != size)
            state.SkipWithError("download failed");
    }
    // Lets the library report bytes per second: 10 iterations of the 1 MiB bundle count as
    // 10485760 bytes.
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK_CAPTURE(BM_SignedDownload, one_mib, "one_mib", 1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SignedDownload, fifty_mib, "fifty_mib", 50 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
