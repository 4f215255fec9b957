// The catalogue's plain-text answers, byte for byte, from the real back end.

#include "tests/support/backend_process.h"
#include "fixture_data.h"

#include <gtest/gtest.h>

namespace backend::test {
namespace {

// Runs a back end process of its own for each test. Port 0 lets the system pick a free port, so
// the tests ask the server for its address.
class CatalogueEndpoints : public ::testing::Test {
  protected:
    std::string base() const { return server.url(); }

    // Members are built in order of declaration and destroyed in reverse, so the folder exists
    // before the server starts and outlasts it. The comma expression in the server's arguments
    // fills the folder before it yields the path.
    TempDir data;
    // The data folder must be filled before the server starts: it reads the catalogue once.
    BackendProcess server{{"--data", (writeFixtureData(data), data.path().string()), "--port", "0"}};
};

struct Exchange {
    std::string target;
    std::string expected; // "{base}" stands for the server's base address
};

// Each search starts from the front again, so the loop ends only if base does not itself contain
// the placeholder, whose length is the 6 below. In "$#${base}" the last $ belongs to the separator
// and stays.
std::string expand(std::string text, const std::string& base) {
    for (auto at = text.find("{base}"); at != std::string::npos; at = text.find("{base}"))
        text.replace(at, 6, base);
    return text;
}

TEST_F(CatalogueEndpoints, EachEndpointAnswersExactBytes) {
    const std::string siren = "12$#$Siren Tee$#$IDR 149.000$#$siren.jpg$#${base}pictures/siren.jpg$^$";
    const std::string kid = "15$#$Kid Cap$#$IDR 99.000$#$kidcap.jpg$#${base}pictures/kidcap.jpg$^$";
    // The third field is empty here but keeps its separators, so the later fields stay in place.
    const std::string fox = "18$#$Fox Cap$#$$#$fox.png$#${base}pictures/fox.png$^$";
    const std::string eclair = "21$#$Éclair Tee$#$IDR 159.000$#$eclair.jpg$#${base}pictures/eclair.jpg$^$";
    // Fields are parted by $#$ and list records end in $^$; in the detail answer each picture name
    // ends in $*$. An empty category or an absent brand sets no filter, and an unknown one gives
    // an empty body or a count of 0 with status 200. Brand 1 has products 12, 18 and 21, so limit
    // 1 with offset 1 skips 12 and gives 18.
    const Exchange cases[] = {
        {"/api/categories?brand=1", "10$#$Shirts$^$20$#$Caps$^$"},
        {"/api/categories?brand=2", "20$#$Caps$^$"},
        {"/api/categories?brand=9", ""},
        {"/api/categories", "10$#$Shirts$^$20$#$Caps$^$"},
        {"/api/productIds?category=&brand=1", "12$#$18$#$21$#$"},
        {"/api/productIds?category=20&brand=1", "18$#$"},
        {"/api/productIds?category=20", "15$#$18$#$"},
        {"/api/productIds?category=30&brand=1", ""},
        {"/api/productsCount?category=&brand=1", "3"},
        {"/api/productsCount?category=10", "2"},
        {"/api/productsCount?category=99&brand=1", "0"},
        {"/api/products?limit=10&offset=0&category=&brand=1", siren + fox + eclair},
        {"/api/products?limit=1&offset=1&category=&brand=1", fox},
        {"/api/products?limit=10&offset=10&category=&brand=1", ""},
        {"/api/products?limit=&offset=&category=10&brand=1", siren + eclair},
        {"/api/products?limit=&offset=&category=&brand=2", kid},
        // The daily-refresh loader sends the page number as the offset; it is applied as given.
        {"/api/products?limit=10&offset=1&category=", kid + fox + eclair},
        {"/api/products?limit=10&offset=0&category=20", kid + fox},
        {"/api/productDetail/12",
         "12$#$Siren Tee$#$Wagon print.\nTwo lines.$#$https://shop.example/12$#$1$#$10$#$"
         "siren.jpg$*$siren_back.png$*$$#${base}pictures/"},
        {"/api/productDetail/18", "18$#$Fox Cap$#$$#$https://shop.example/18$#$1$#$20$#$$#${base}pictures/"},
    };
    auto client = server.client();
    for (const auto& c : cases) {
        auto res = client.Get(c.target);
        ASSERT_TRUE(res) << c.target;
        EXPECT_EQ(res->status, 200) << c.target;
        EXPECT_EQ(res->body, expand(c.expected, base())) << c.target;
        EXPECT_EQ(res->get_header_value("Content-Type"), "text/plain; charset=utf-8") << c.target;
    }
}

TEST_F(CatalogueEndpoints, BadQueriesAndUnknownProductsAreRefused) {
    // A product id that is not wholly a number counts as an unknown product, 404, so 12x is not
    // read as 12. A malformed limit or offset is a bad query, 400.
    const std::pair<std::string, int> cases[] = {
        {"/api/productDetail/99", 404},
        {"/api/productDetail/abc", 404},
        {"/api/productDetail/12x", 404},
        {"/api/productDetail/", 404},
        {"/api/products?limit=ten&offset=0&category=&brand=1", 400},
        {"/api/products?limit=10&offset=-1&category=&brand=1", 400},
        {"/api/nothing", 404},
    };
    auto client = server.client();
    for (const auto& [target, status] : cases) {
        auto res = client.Get(target);
        ASSERT_TRUE(res) << target;
        EXPECT_EQ(res->status, status) << target;
    }
}

TEST_F(CatalogueEndpoints, PicturesAreServedFromTheDataFolder) {
    auto client = server.client();
    auto res = client.Get("/pictures/siren.jpg");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, pictureContent);
    EXPECT_EQ(res->get_header_value("Content-Type"), "image/jpeg");
    EXPECT_EQ(client.Get("/pictures/fox.png")->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(client.Get("/pictures/missing.jpg")->status, 404);
}

TEST_F(CatalogueEndpoints, EveryRequestIsLoggedOnOneLine) {
    auto client = server.client();
    ASSERT_TRUE(client.Get("/api/productsCount?category=10&brand=1"));
    // The log puts brand before category although the request sent them the other way round. After
    // the status comes the body's size: the count 2 is one byte. The line may appear after the
    // answer has arrived, hence the wait.
    EXPECT_TRUE(server.waitForOutput("127.0.0.1 GET /api/productsCount?brand=1&category=10 200 1B"))
        << server.output();
}

TEST(CatalogueAddresses, PublicUrlReplacesTheHostInPictureAddresses) {
    TempDir data;
    writeFixtureData(data);
    BackendProcess server({"--data", data.path().string(), "--public-url", "http://cdn.vestro.example/"});
    // Brand 2 has the one product 15, so the whole body can be compared.
    auto res = server.client().Get("/api/products?limit=1&offset=0&category=&brand=2");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->body,
              "15$#$Kid Cap$#$IDR 99.000$#$kidcap.jpg$#$http://cdn.vestro.example/pictures/kidcap.jpg$^$");
}

} // namespace
} // namespace backend::test
