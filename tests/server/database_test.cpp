// The catalogue kept in SQLite and in PostgreSQL: the same answers as the catalogue file gives, byte for
// byte; imports that take all of a file or nothing; a database that is slow or down answers 503 and the
// service recovers when it is back.

#include "fixture_data.h"
#include "postgres_server.h"
#include "server/catalogue.h"
#include "server/postgres_connection.h"
#include "server/records.h"
#include "server/sqlite_connection.h"
#include "tests/support/backend_process.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

namespace backend::test {
namespace {

enum class Kind { Sqlite, Postgresql };

class Database : public ::testing::TestWithParam<Kind> {
  protected:
    static void SetUpTestSuite() { postgres_ = new PostgresServer(); }
    static void TearDownTestSuite() {
        delete postgres_;
        postgres_ = nullptr;
    }

    void SetUp() override {
        writeFixtureData(data_);
        std::string settings = "database_timeout_ms = 400\n";
        if (GetParam() == Kind::Postgresql) {
            if (!postgres_->skipReason().empty())
                GTEST_SKIP() << "PostgreSQL cannot run here: " << postgres_->skipReason();
            connection_ = postgres_->connection(postgres_->createDatabase());
            settings += "database = \"postgresql\"\ndatabase_connection = \"" + connection_ + "\"\n";
        }
        settings_ = data_.write("backend.toml", settings);
    }

    std::vector<std::string> args(std::vector<std::string> more = {}) const {
        std::vector<std::string> all{"--data", data_.path().string(), "--config", settings_.string()};
        all.insert(all.end(), more.begin(), more.end());
        return all;
    }

    // A second connection that holds the catalogue's tables so that the back end's reads must wait.
    std::unique_ptr<SqlConnection> lockTheCatalogue() const {
        auto db = openPostgres(connection_, std::chrono::seconds(5));
        db->execute("BEGIN; LOCK TABLE products IN ACCESS EXCLUSIVE MODE");
        return db;
    }

    static PostgresServer* postgres_;
    TempDir data_;
    std::filesystem::path settings_;
    std::string connection_;
};

PostgresServer* Database::postgres_ = nullptr;

INSTANTIATE_TEST_SUITE_P(Both, Database, ::testing::Values(Kind::Sqlite, Kind::Postgresql),
                         [](const auto& kind) { return kind.param == Kind::Sqlite ? "Sqlite" : "Postgresql"; });

// The catalogue file's own answers, computed in memory, are the reference.
TEST_P(Database, AnswersByteForByteAsTheCatalogueFile) {
    Catalogue file = Catalogue::load(data_ / "catalogue.json");
    BackendProcess server(args());
    auto client = server.client();
    std::string pictures = server.url() + "pictures/";

    std::vector<std::pair<std::string, std::string>> cases;
    for (std::string brand : {"", "1", "2", "9"}) {
        cases.emplace_back("/api/categories?brand=" + brand, categoryList(file.categories(brand)));
        for (std::string category : {"", "10", "20", "30"}) {
            Filter filter{brand, category};
            std::string query = "brand=" + brand + "&category=" + category;
            auto all = file.products(filter);
            cases.emplace_back("/api/productIds?" + query, productIdList(all));
            cases.emplace_back("/api/productsCount?" + query, productCount(all.size()));
            for (auto [limit, offset] : {std::pair{"", ""}, {"1", ""}, {"2", "1"}, {"", "3"}, {"0", "0"}, {"5", "9"}}) {
                std::string error;
                auto page = parsePage(limit, offset, error);
                cases.emplace_back("/api/products?" + query + "&limit=" + limit + "&offset=" + offset,
                                   productList(slice(all, *page), pictures));
            }
        }
    }
    for (const auto& product : file.allProducts())
        cases.emplace_back("/api/productDetail/" + std::to_string(product.id), productDetail(product, pictures));

    for (const auto& [target, expected] : cases) {
        auto res = client.Get(target);
        ASSERT_TRUE(res) << target;
        EXPECT_EQ(res->status, 200) << target;
        EXPECT_EQ(res->body, expected) << target;
    }
    auto missing = client.Get("/api/productDetail/99");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_P(Database, ImportTakesAWholeFileOrNothing) {
    { BackendProcess first(args()); } // the fixture's four products go in on first start

    // One good and two broken products: the import names each entry and its fault and changes nothing.
    data_.write("catalogue.json", R"({"brands": [{"id": "1", "name": "B"}], "categories": [{"id": "1", "name": "C"}],
      "products": [{"id": 5, "brand": "1", "category": "1", "title": "Fine", "subtitle": "", "description": "",
                    "link": "", "image": "a.jpg", "images": []},
                   {"id": 6, "brand": "1", "category": "7", "title": "Broken", "subtitle": "", "description": "",
                    "link": "", "image": "a.jpg", "images": []},
                   {"id": 8, "brand": "1", "category": "1", "title": "Also", "subtitle": "", "description": "",
                    "link": "", "image": "../a.jpg", "images": []}]})");
    RunResult broken = runBackend(args({"import"}));
    EXPECT_EQ(broken.exitCode, 2) << broken.output;
    for (const char* fault : {"product 6: unknown category \"7\"", "product 8: picture name \"../a.jpg\""})
        EXPECT_NE(broken.output.find(fault), std::string::npos) << broken.output;

    // Without a catalogue file the service answers from what the database holds.
    std::filesystem::remove(data_ / "catalogue.json");
    {
        BackendProcess server(args());
        auto count = server.client().Get("/api/productsCount?category=");
        ASSERT_TRUE(count);
        EXPECT_EQ(count->body, "4");
    }

    data_.write("catalogue.json", R"({"brands": [{"id": "1", "name": "B"}], "categories": [{"id": "1", "name": "C"}],
      "products": [{"id": 5, "brand": "1", "category": "1", "title": "Fine", "subtitle": "", "description": "",
                    "link": "", "image": "a.jpg", "images": []}]})");
    RunResult good = runBackend(args({"import"}));
    EXPECT_EQ(good.exitCode, 0) << good.output;
    EXPECT_NE(good.output.find("imported"), std::string::npos) << good.output;
    EXPECT_NE(good.output.find("1 products"), std::string::npos) << good.output;
    RunResult again = runBackend(args({"import"}));
    EXPECT_NE(again.output.find("already imported"), std::string::npos) << again.output;

    std::filesystem::remove(data_ / "catalogue.json");
    BackendProcess server(args());
    auto ids = server.client().Get("/api/productIds?category=");
    ASSERT_TRUE(ids);
    EXPECT_EQ(ids->body, "5$#$");
}

// A catalogue of `count` products, all in one brand and category, so that its import takes a while.
std::string catalogueOf(int count) {
    std::string products;
    for (int id = 1; id <= count; ++id)
        products += std::string(id > 1 ? "," : "") + R"({"id": )" + std::to_string(id) +
                    R"(, "brand": "1", "category": "1", "title": "Tee )" + std::to_string(id) +
                    R"(", "subtitle": "", "description": ")" + std::string(200, 'd') +
                    R"(", "link": "", "image": "a.jpg", "images": ["a.jpg", "b.jpg"]})";
    return R"({"brands": [{"id": "1", "name": "B"}], "categories": [{"id": "1", "name": "C"}], "products": [)" +
           products + "]}";
}

// Replicas on one machine share one SQLite file: both go on answering, every answer whole, while
// imports replace the catalogue under them, and no import gives up on a lock the readers hold.
class SharedSqliteFile : public Database {};
INSTANTIATE_TEST_SUITE_P(Sqlite, SharedSqliteFile, ::testing::Values(Kind::Sqlite), [](const auto&) { return "Sqlite"; });

TEST_P(SharedSqliteFile, TwoProcessesAnswerWhileAThirdImports) {
    const std::string big = catalogueOf(4000), small = catalogueOf(3);
    data_.write("catalogue.json", small);
    BackendProcess first(args());
    BackendProcess second(args());
    std::atomic<bool> importing{true};
    std::atomic<int> answers{0};
    std::vector<std::string> faults; // filled by the reading threads, read after they end
    std::mutex faultsMutex;
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&, i] {
            auto client = (i % 2 ? second : first).client();
            client.set_read_timeout(std::chrono::seconds(5));
            while (importing) {
                auto res = client.Get("/api/products?limit=50&offset=0&category=");
                if (res && res->status == 200 && res->body.find("$^$") != std::string::npos) {
                    ++answers;
                    continue;
                }
                std::lock_guard lock(faultsMutex);
                faults.push_back(res ? std::to_string(res->status) + " " + res->body : "no answer");
            }
        });
    std::vector<std::string> importFaults;
    for (int round = 0; round < 4; ++round) {
        data_.write("catalogue.json", round % 2 ? small : big);
        RunResult imported = runBackend(args({"import"}));
        if (imported.exitCode != 0) importFaults.push_back(imported.output);
    }
    importing = false;
    for (auto& reader : readers)
        reader.join();
    EXPECT_TRUE(importFaults.empty()) << importFaults.size() << " imports failed, first: " << importFaults[0];
    EXPECT_TRUE(faults.empty()) << faults.size() << " bad answers, first: " << faults[0];
    EXPECT_GT(answers, 100);
    for (const BackendProcess* server : {&first, &second})
        EXPECT_EQ(server->output().find("locked"), std::string::npos) << server->output();
    auto count = second.client().Get("/api/productsCount?category=");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->body, "3");
}

// Another writer holding the SQLite file delays an import past the time limit, never a read: the
// import gives up in time, says why and changes nothing, and succeeds once the file is free.
TEST_P(SharedSqliteFile, AWriterHoldingTheFileDelaysOnlyImports) {
    BackendProcess server(args());
    auto writer = openSqlite(data_ / "catalogue.sqlite", std::chrono::seconds(5));
    writer->execute("BEGIN EXCLUSIVE"); // with a rollback journal this would shut the readers out too
    data_.write("catalogue.json", catalogueOf(3));
    auto start = std::chrono::steady_clock::now();
    RunResult waited = runBackend(args({"import"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    EXPECT_EQ(waited.exitCode, 2) << waited.output;
    EXPECT_NE(waited.output.find("database is locked"), std::string::npos) << waited.output;
    auto count = server.client().Get("/api/productsCount?category=");
    ASSERT_TRUE(count) << server.output();
    EXPECT_EQ(count->status, 200);
    EXPECT_EQ(count->body, "4");

    writer->execute("ROLLBACK");
    RunResult imported = runBackend(args({"import"}));
    EXPECT_EQ(imported.exitCode, 0) << imported.output;
    count = server.client().Get("/api/productsCount?category=");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->body, "3");
}

// Only a database server can go down on its own, or hold its readers up (a SQLite file with a
// write-ahead log lets them read past any writer; see SharedSqliteFile).
class DatabaseServer : public Database {};
INSTANTIATE_TEST_SUITE_P(Postgresql, DatabaseServer, ::testing::Values(Kind::Postgresql),
                         [](const auto&) { return "Postgresql"; });

// A database server that holds the tables past the time limit is a slow one; the answer comes in time, says
// when to retry, and the service answers again once the database does.
TEST_P(DatabaseServer, ASlowDatabaseAnswers503InTimeAndRecovers) {
    BackendProcess server(args());
    auto client = server.client();
    client.set_read_timeout(std::chrono::seconds(5));
    {
        auto lock = lockTheCatalogue();
        auto start = std::chrono::steady_clock::now();
        auto res = client.Get("/api/productsCount?category=");
        auto elapsed = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(res) << server.output();
        EXPECT_EQ(res->status, 503) << res->body;
        EXPECT_EQ(res->get_header_value("Retry-After"), "1");
        EXPECT_LT(elapsed, std::chrono::seconds(3));
        lock->execute("ROLLBACK");
    }
    auto res = client.Get("/api/productsCount?category=");
    ASSERT_TRUE(res) << server.output();
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, "4");
}

TEST_P(DatabaseServer, ThatWentDownAnswers503AndIsUsedAgainOnceBack) {
    BackendProcess server(args());
    auto client = server.client();
    ASSERT_EQ(client.Get("/api/productsCount?category=")->status, 200);
    ASSERT_TRUE(postgres_->stop());
    auto down = client.Get("/api/productsCount?category=");
    ASSERT_TRUE(down);
    EXPECT_EQ(down->status, 503);
    EXPECT_EQ(down->get_header_value("Retry-After"), "1");
    ASSERT_TRUE(postgres_->start());
    auto back = client.Get("/api/productsCount?category=");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->status, 200);
    EXPECT_EQ(back->body, "4");
}

} // namespace
} // namespace backend::test
