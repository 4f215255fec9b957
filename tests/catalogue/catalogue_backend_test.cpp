// The catalogue screens against the real vestro-backend on loopback: the demo catalogue, and small
// fixture catalogues for the favourites and page cases.

#include "catalogue/catalogue_steps.h"
#include "catalogue_world.h"
#include "tests/support/backend_process.h"

#include "engine/image/image_codec.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "hub/favourites.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

using backend::test::BackendProcess;
using backend::test::TempDir;
using catalogue_test::CatalogueWorld;

namespace {
const std::string kDemo = std::string(VESTRO_SOURCE_DIR) + "/demo/backend";
const std::string kSnapshot = std::string(VESTRO_SOURCE_DIR) + "/app/data/StreamingAssets/Resources";

/// A request target as the server's log writes it: the query's parameters sorted by name.
std::string logged(const std::string& target) {
    const auto q = target.find('?');
    if (q == std::string::npos) return target;
    std::vector<std::string> params;
    std::istringstream in(target.substr(q + 1));
    for (std::string p; std::getline(in, p, '&');)
        params.push_back(p);
    std::stable_sort(params.begin(), params.end(), [](const std::string& a, const std::string& b) {
        return a.substr(0, a.find('=')) < b.substr(0, b.find('='));
    });
    std::string out = target.substr(0, q + 1);
    for (std::size_t i = 0; i < params.size(); ++i)
        out += (i ? "&" : "") + params[i];
    return out;
}

std::vector<std::string> loggedAll(const std::vector<std::string>& targets) {
    std::vector<std::string> out;
    for (const auto& t : targets)
        out.push_back(logged(t));
    return out;
}

/// The catalogue requests the server saw (path and query), in order; the probe page is left out.
std::vector<std::string> catalogueRequests(const BackendProcess& server) {
    std::vector<std::string> out;
    std::istringstream lines(server.output());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string remote, method, target;
        words >> remote >> method >> target;
        if (method == "GET" && (target.rfind("/api/", 0) == 0 || target.rfind("/pictures/", 0) == 0))
            out.push_back(target);
    }
    return out;
}

std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string label(engine::SceneObject& tile, int child) {
    return tile.child(child)->getComponent<engine::Text>()->text;
}

struct DemoWorld : CatalogueWorld {
    BackendProcess server{{"--data", kDemo, "--port", "0"}};
    DemoWorld() {
        loadScene();
        deploy(server.url());
    }
    void addFault(const std::string& json) {
        auto answer = server.client().Post("/_admin/faults", json, "application/json");
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->status, 200) << answer->body;
    }
};

/// Brand 1: 7, 9, 12, 31-38 (category 1), 40, 41 (category 2); brand 2: 50-59. Product 7 has one
/// picture, 9 three, 40 five (the fixture page has three slots); every picture is a small JPEG.
void writeFixtureCatalogue(const TempDir& dir) {
    nlohmann::json products = nlohmann::json::array();
    auto add = [&](int id, const std::string& brand, const std::string& category, int pictures) {
        nlohmann::json images = nlohmann::json::array();
        for (int k = 0; k < pictures; ++k) {
            std::string name = "p" + std::to_string(id) + "_" + std::to_string(k) + ".jpg";
            images.push_back(name);
            dir.write("pictures/" + name, catalogue_test::jpegBytes(4 + k, 4));
        }
        dir.write("pictures/p" + std::to_string(id) + ".jpg", catalogue_test::jpegBytes(5, 3));
        products.push_back({{"id", id},
                            {"brand", brand},
                            {"category", category},
                            {"title", "Product " + std::to_string(id)},
                            {"subtitle", "IDR " + std::to_string(id)},
                            {"description", "About " + std::to_string(id)},
                            {"link", "https://shop.example/" + std::to_string(id)},
                            {"image", "p" + std::to_string(id) + ".jpg"},
                            {"images", images}});
    };
    add(7, "1", "1", 1);
    add(9, "1", "1", 3);
    add(12, "1", "1", 2);
    for (int id = 31; id <= 38; ++id)
        add(id, "1", "1", 2);
    add(40, "1", "2", 5);
    add(41, "1", "2", 2);
    for (int id = 50; id <= 59; ++id)
        add(id, "2", "1", 2);
    nlohmann::json catalogue = {
        {"brands", {{{"id", "1"}, {"name", "One"}}, {{"id", "2"}, {"name", "Two"}}}},
        {"categories", {{{"id", "1"}, {"name", "Tees"}}, {{"id", "2"}, {"name", "Caps"}}}},
        {"products", products}};
    dir.write("catalogue.json", catalogue.dump(2));
}

struct FixtureWorld : CatalogueWorld {
    TempDir data;
    std::unique_ptr<BackendProcess> server;
    FixtureWorld() {
        writeFixtureCatalogue(data);
        server = std::make_unique<BackendProcess>(
            std::vector<std::string>{"--data", data.path().string(), "--port", "0"});
        loadScene();
        deploy(server->url());
    }
    std::vector<std::string> tileIds(int n = 10) {
        std::vector<std::string> ids;
        for (int i = 0; i < n; ++i)
            if (tile(i).activeSelf()) ids.push_back(tile(i).child(0)->name());
        return ids;
    }
};
} // namespace

TEST(CatalogueBackend, OnlineWithAnEmptyCacheAsksInOrderCachesEverythingAndAsksNothingTheSecondTime) {
    DemoWorld w;
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());
    ASSERT_TRUE(w.server.waitForOutput("/pictures/merry_eggling.jpg"));

    const std::vector<std::string> firstFour = {
        "/api/categories?brand=1", "/api/productIds?category=&brand=1",
        "/api/productsCount?category=&brand=1", "/api/products?limit=10&offset=0&category=&brand=1"};
    auto requests = catalogueRequests(w.server);
    ASSERT_EQ(requests.size(), 14u);
    EXPECT_EQ(std::vector<std::string>(requests.begin(), requests.begin() + 4), loggedAll(firstFour));
    EXPECT_EQ(requests[4], "/pictures/siren_wagon.jpg");
    for (std::size_t i = 4; i < requests.size(); ++i)
        EXPECT_EQ(requests[i].rfind("/pictures/", 0), 0u) << requests[i];

    // The answers, byte for byte; those without addresses inside equal the packaged snapshot's.
    for (const char* name : {"CategoriesIDb1.txt", "AllProductIdb1.txt", "productsCountb1.txt"})
        EXPECT_EQ(w.cacheText(name), fileText(kSnapshot + "/" + name)) << name;
    EXPECT_EQ(w.cacheText("productsCountb1.txt"), "14");
    EXPECT_NE(w.cacheText("AllData0catb1.txt")
                  .find("101$#$Siren Wagon Tee$#$IDR 149.000$#$siren_wagon.jpg$#$" + w.server.url() +
                        "pictures/siren_wagon.jpg$^$"),
              std::string::npos);
    auto thumb = w.cacheText("Product/101/siren_wagon.pent");
    EXPECT_EQ(engine::sniffImageFileType({reinterpret_cast<const std::uint8_t*>(thumb.data()), thumb.size()}),
              engine::ImageFileType::Jpeg);

    EXPECT_EQ(w.md().DropDownObj->options(),
              (std::vector<std::string>{"All Categories", "Favorites", "T-Shirts", "Hoodies", "Caps"}));
    EXPECT_EQ(w.md().categoriesId, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(w.md().ObjectCount, 14);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(w.tile(i).activeSelf()) << i;
        EXPECT_TRUE(w.tileHasPicture(i)) << i;
    }
    EXPECT_EQ(w.tile(0).child(0)->name(), "101");
    EXPECT_EQ(label(w.tile(0), 1), "Siren Wagon Tee");
    EXPECT_EQ(label(w.tile(0), 2), "IDR 149.000");
    ASSERT_EQ(w.pageButtonsShown(), 2);
    EXPECT_FALSE(w.md().pagination->child(0)->getComponent<engine::Button>()->interactable);
    EXPECT_TRUE(w.md().pagination->child(1)->getComponent<engine::Button>()->interactable);
    EXPECT_EQ(w.md().pagination->child(1)->child(0)->getComponent<engine::Text>()->text, "2");
    EXPECT_FALSE(w.md().LoadingStatus->activeSelf());
    EXPECT_EQ(w.md().loadingParent->object().childCount(), 0);

    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(catalogueRequests(w.server).size(), 14u);
    EXPECT_TRUE(w.tileHasPicture(9));
}

TEST(CatalogueBackend, AServerErrorOnTheCategoryListSendsTheRestToThePackagedCopies) {
    DemoWorld w;
    w.addFault(R"({"path": "/api/categories", "status": 503})");
    w.usePackage(kSnapshot);
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());
    ASSERT_TRUE(w.server.waitForOutput("/api/categories"));

    EXPECT_TRUE(w.md().offline);
    EXPECT_EQ(catalogueRequests(w.server), loggedAll({"/api/categories?brand=1"}));
    EXPECT_EQ(w.md().DropDownObj->options().size(), 5u);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(w.tileHasPicture(i)) << i;
    EXPECT_EQ(w.tile(9).child(0)->name(), "114");
    EXPECT_EQ(w.pageButtonsShown(), 2);
    // Packaged lists of categories and ids are copied into the cache; counts and pages are not.
    EXPECT_TRUE(std::filesystem::exists(w.cache() / "CategoriesIDb1.txt"));
    EXPECT_TRUE(std::filesystem::exists(w.cache() / "AllProductIdb1.txt"));
    EXPECT_FALSE(std::filesystem::exists(w.cache() / "productsCountb1.txt"));
    EXPECT_FALSE(std::filesystem::exists(w.cache() / "AllData0catb1.txt"));
}

TEST(CatalogueBackend, PageOneAsksForOffsetTenAndTheDailyLoaderForOffsetOne) {
    DemoWorld w;
    w.md().page = 1;
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(catalogueRequests(w.server)[3], logged("/api/products?limit=10&offset=10&category=&brand=1"));
    EXPECT_EQ(w.tile(0).child(0)->name(), "103");
    EXPECT_TRUE(w.tile(3).activeSelf());
    EXPECT_FALSE(w.tile(4).activeSelf());
    EXPECT_TRUE(w.md().pagination->child(0)->getComponent<engine::Button>()->interactable);
    EXPECT_FALSE(w.md().pagination->child(1)->getComponent<engine::Button>()->interactable);

    const auto before = catalogueRequests(w.server).size();
    w.md().cachePath = (w.cache() / "Cache").string() + "/";
    std::filesystem::create_directories(w.md().cachePath);
    w.md().wwwObjData = w.rt().scene().findTemplate("Daily Loader")->transform();
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle(20));
    auto requests = catalogueRequests(w.server);
    ASSERT_GE(requests.size(), before + 4);
    EXPECT_EQ(std::vector<std::string>(requests.begin() + static_cast<long>(before),
                                       requests.begin() + static_cast<long>(before) + 4),
              loggedAll({"/api/categories", "/api/productIds?category=", "/api/productsCount?category=",
                         "/api/products?limit=10&offset=1&category="}));
    EXPECT_TRUE(std::filesystem::exists(w.md().cachePath + "AllData1catD" + catalogue::today() + ".txt"));
    EXPECT_EQ(w.md().DropDownObj->options().front(), "All Data");

    // The same day the daily loader reads its cache; a missing day stamp asks the server again.
    const auto daily = catalogueRequests(w.server).size();
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle(20));
    EXPECT_EQ(catalogueRequests(w.server).size(), daily);
    std::filesystem::remove(w.md().cachePath + "CategoriesIDD" + catalogue::today() + ".txt");
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle(20));
    ASSERT_EQ(catalogueRequests(w.server).size(), daily + 1);
    EXPECT_EQ(catalogueRequests(w.server).back(), "/api/categories");
}

TEST(CatalogueBackend, PageButtonsForTenAndElevenProducts) {
    FixtureWorld w;
    w.md().brand = "2";
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.md().ObjectCount, 10);
    EXPECT_EQ(w.pageButtonsShown(), 0);
    EXPECT_EQ(w.tileIds().size(), 10u);

    w.md().brand = "1";
    w.md().filterCategory = "1";
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.md().ObjectCount, 11);
    ASSERT_EQ(w.pageButtonsShown(), 2);
    auto* bar = w.md().pagination.get();
    EXPECT_EQ(bar->child(0)->child(0)->getComponent<engine::Text>()->text, "1");
    EXPECT_EQ(bar->child(1)->child(0)->getComponent<engine::Text>()->text, "2");
    EXPECT_FALSE(bar->child(0)->getComponent<engine::Button>()->interactable);
    EXPECT_TRUE(bar->child(1)->getComponent<engine::Button>()->interactable);
    EXPECT_NE(std::find(catalogueRequests(*w.server).begin(), catalogueRequests(*w.server).end(),
                        logged("/api/products?limit=10&offset=0&category=1&brand=1")),
              catalogueRequests(*w.server).end());
}

TEST(CatalogueBackend, FavouritesShowInListOrderTenPerPage) {
    FixtureWorld w;
    w.md().favorite = true;
    w.writeCache("loved1.txt", "ftf12t$#$f7t$#$");
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.tileIds(), (std::vector<std::string>{"7", "12"}));
    EXPECT_TRUE(w.tileHasPicture(0));
    EXPECT_TRUE(w.tileHasPicture(1));
    EXPECT_EQ(w.pageButtonsShown(), 0);
    EXPECT_EQ(catalogueRequests(*w.server)[1], logged("/api/products?limit=&offset=&category=&brand=1"));
    // The favourites loader stays until the next loader replaces it.
    EXPECT_EQ(w.md().loadingParent->object().childCount(), 1);

    std::string eleven = "ft";
    for (int id : {38, 7, 9, 12, 31, 32, 33, 34, 35, 36, 37})
        eleven += "f" + std::to_string(id) + "t$#$";
    w.writeCache("loved1.txt", eleven);
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.tileIds(),
              (std::vector<std::string>{"7", "9", "12", "31", "32", "33", "34", "35", "36", "37"}));
    EXPECT_EQ(w.pageButtonsShown(), 2);
    EXPECT_EQ(w.md().loadingParent->object().childCount(), 1);

    w.md().page = 1;
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());
    EXPECT_EQ(w.tileIds(), (std::vector<std::string>{"38"}));
    EXPECT_TRUE(w.tileHasPicture(0));
}

TEST(CatalogueBackend, PicturesFallBackToThePackagedCopies) {
    FixtureWorld w;
    w.server->client().Post(
        "/_admin/faults",
        R"([{"path": "/pictures/p9.jpg", "status": 404}, {"path": "/pictures/p9_1.jpg", "status": 404},
                                {"path": "/pictures/p12.jpg", "status": 404}])",
        "application/json");
    w.writePackage("Product/9/p9.jpg", catalogue_test::jpegBytes(9, 9));  // tile: the listed name
    w.writePackage("Product/p9_1.pent", catalogue_test::jpegBytes(7, 7)); // detail: cached name, no id folder
    w.md().openMenu(1);
    ASSERT_TRUE(w.settle());
    ASSERT_TRUE(w.tileHasPicture(1));
    EXPECT_EQ(w.tile(1).getComponent<engine::Image>()->sprite->texture->width(), 9);
    EXPECT_FALSE(w.tileHasPicture(2)); // product 12: neither downloaded nor packaged
    EXPECT_FALSE(std::filesystem::exists(w.cache() / "Product/12/p12.pent"));
    EXPECT_TRUE(std::filesystem::exists(w.cache() / "Product/7/p7.pent"));

    engine::SceneObject button("9");
    w.md().viewContent(&button);
    ASSERT_TRUE(w.settle());
    auto* slots = w.rt().find("Canvas/Detail/detailImage");
    auto picture = [&](int k) { return slots->child(k)->getComponent<engine::Image>()->sprite; };
    EXPECT_EQ(picture(0)->texture->width(), 4);
    EXPECT_EQ(picture(1)->texture->width(), 7);
    EXPECT_EQ(picture(2)->texture->width(), 6);
    EXPECT_TRUE(std::filesystem::exists(w.cache() / "Product/9/p9_0.pent"));
    EXPECT_FALSE(std::filesystem::exists(w.cache() / "Product/9/p9_1.pent"));
    EXPECT_NE(w.cacheText("Product/9/9data.txt").find("p9_0.jpg$*$p9_1.jpg$*$p9_2.jpg$*$"),
              std::string::npos);
}

TEST(CatalogueBackend, NextAndPreviousStepThroughTheIdListAroundTheEnds) {
    DemoWorld w;
    struct Case {
        const char* from;
        int button; // 0 next, 1 previous
        const char* shown;
        const char* title;
    };
    for (const Case& c : {Case{"112", 0, "101", "SIREN WAGON TEE"}, Case{"101", 1, "112", nullptr},
                          Case{"999", 0, "104", "SNOW DUEL TEE"}, Case{"999", 1, "112", nullptr},
                          Case{"110", 1, "107", "NIGHT OWL HOODIE"}}) {
        w.md().productID = c.from;
        w.md().nextObj(c.button);
        ASSERT_TRUE(w.settle());
        EXPECT_EQ(w.md().productID, c.shown) << c.from << " " << c.button;
        EXPECT_EQ(w.md().actionView, "");
        if (c.title) {
            EXPECT_EQ(w.md().textObj[0]->text, c.title);
        }
    }
    // The id list was asked for once, then read from the cache.
    auto requests = catalogueRequests(w.server);
    EXPECT_EQ(std::count(requests.begin(), requests.end(), logged("/api/productIds?category=&brand=1")), 1);
    EXPECT_EQ(requests[0], logged("/api/productIds?category=&brand=1"));
    EXPECT_EQ(requests[1], "/api/productDetail/101");
}

TEST(CatalogueBackend, SwipeStateAndHeartOfAnOpenedProduct) {
    FixtureWorld w;
    w.writeCache("loved1.txt", "ftf9t$#$");
    struct Case {
        const char* id;
        int pictures;
        float swipeValue;
        bool loved;
    };
    for (const Case& c : {Case{"9", 3, 0.5f, true}, Case{"40", 5, 0.25f, false}, Case{"9", 3, 0.5f, true},
                          Case{"7", 1, std::numeric_limits<float>::infinity(), false}}) {
        engine::SceneObject button(c.id);
        w.md().viewContent(&button);
        ASSERT_TRUE(w.settle());
        EXPECT_EQ(w.md().detailProductLength, c.pictures) << c.id;
        EXPECT_EQ(w.md().swipeValue, c.swipeValue) << c.id;
        EXPECT_EQ(w.md().posSwipe, 0);
        EXPECT_FLOAT_EQ(w.md().SC->value(), 0.0001f);
        EXPECT_FLOAT_EQ(w.md().SC2->value(), 0.9999f);
        EXPECT_EQ(w.md().loved->child(1)->activeSelf(), c.loved) << c.id;
        EXPECT_EQ(w.md().loved->child(0)->activeSelf(), !c.loved) << c.id;
        // More pictures than the page's three slots: slots and dots are added, each picture shown.
        auto* slots = w.rt().find("Canvas/Detail/detailImage");
        auto* dots = w.rt().find("Canvas/Detail/detailNavigator");
        ASSERT_GE(slots->childCount(), c.pictures) << c.id;
        ASSERT_GE(dots->childCount(), c.pictures) << c.id;
        for (int k = 0; k < slots->childCount(); ++k) {
            EXPECT_EQ(slots->child(k)->activeSelf(), k < c.pictures) << c.id << " " << k;
            EXPECT_EQ(dots->child(k)->activeSelf(), k < c.pictures) << c.id << " " << k;
            auto* image = slots->child(k)->getComponent<engine::Image>();
            if (k < c.pictures) {
                EXPECT_NE(image->sprite, w.md().black) << c.id << " " << k; // its picture arrived
            }
        }
    }
    // The heart's own toggle (the hub's) then flips it and the file.
    w.md().lovedBtn();
    w.rt().frames(2);
    EXPECT_TRUE(w.md().loved->child(1)->activeSelf());
    EXPECT_TRUE(hub::isFavourite(w.cacheText("loved1.txt"), "7"));
}

TEST(PackagedSnapshot, IsWhatTheBackEndServesForTheDemoCatalogue) {
    BackendProcess server({"--data", kDemo, "--port", "0", "--public-url", "http://127.0.0.1:8080/"});
    TempDir out;
    const std::string script = std::string(VESTRO_SOURCE_DIR) + "/tests/catalogue/make_packaged_snapshot.sh";
    ASSERT_EQ(std::system((script + " " + server.url() + " " + out.path().string()).c_str()), 0);
    int compared = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(kSnapshot)) {
        if (!entry.is_regular_file() || entry.path().filename().string().front() == '.') continue;
        const auto relative = std::filesystem::relative(entry.path(), kSnapshot);
        ASSERT_TRUE(std::filesystem::exists(out.path() / relative)) << relative << " is no longer served";
        if (entry.path().extension() != ".txt") continue;
        EXPECT_EQ(fileText(entry.path()), fileText(out.path() / relative)) << relative;
        ++compared;
    }
    EXPECT_GT(compared, 40);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out.path()))
        EXPECT_TRUE(std::filesystem::exists(kSnapshot / std::filesystem::relative(entry.path(), out.path())))
            << entry.path() << " is missing from the snapshot";
}
