// Catalogue file checks, filters and paging.

#include "server/catalogue.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace backend {
namespace {

using nlohmann::json;

// Product ids run 5, 3, 9, so a result sorted by id would differ from catalogue order. Category c3
// has no product, and product 3 has an empty picture list. The name d-1_x.JPG shows that dashes,
// underscores and a capital extension are accepted.
json sample() {
    return json::parse(R"({
      "brands": [{"id": "1", "name": "A"}, {"id": "2", "name": "B"}],
      "categories": [{"id": "c1", "name": "Shirts"}, {"id": "c2", "name": "Caps"}, {"id": "c3", "name": "Mugs"}],
      "products": [
        {"id": 5, "brand": "1", "category": "c2", "title": "t", "subtitle": "s", "description": "d", "link": "l",
         "image": "a.jpg", "images": ["a.jpg"]},
        {"id": 3, "brand": "2", "category": "c1", "title": "t", "subtitle": "s", "description": "d", "link": "l",
         "image": "b.jpg", "images": []},
        {"id": 9, "brand": "1", "category": "c1", "title": "t", "subtitle": "s", "description": "d", "link": "l",
         "image": "c.png", "images": ["c.png", "d-1_x.JPG"]}
      ]})");
}

std::vector<std::int64_t> ids(const std::vector<const Product*>& products) {
    std::vector<std::int64_t> out;
    for (const auto* p : products)
        out.push_back(p->id);
    return out;
}

TEST(Catalogue, FiltersKeepCatalogueOrder) {
    Catalogue c = Catalogue::fromJson(sample(), "sample");
    // A filter holds a brand and then a category. An empty text matches any, and when both are set
    // a product must meet both: brand 1 has 5 and 9, c1 has 3 and 9, so together they leave 9.
    EXPECT_EQ(ids(c.products({})), (std::vector<std::int64_t>{5, 3, 9}));
    EXPECT_EQ(ids(c.products({"1", ""})), (std::vector<std::int64_t>{5, 9}));
    EXPECT_EQ(ids(c.products({"", "c1"})), (std::vector<std::int64_t>{3, 9}));
    EXPECT_EQ(ids(c.products({"1", "c1"})), (std::vector<std::int64_t>{9}));
    EXPECT_TRUE(c.products({"7", ""}).empty());
    // Guards the dereference on the next line, as an unknown id gives null.
    ASSERT_NE(c.product(9), nullptr);
    EXPECT_EQ(c.product(9)->images.size(), 2u);
    EXPECT_EQ(c.product(4), nullptr);
}

TEST(Catalogue, CategoriesAreThoseWithProductsOfTheBrand) {
    Catalogue c = Catalogue::fromJson(sample(), "sample");
    auto names = [](const std::vector<Category>& list) {
        std::vector<std::string> out;
        for (const auto& category : list)
            out.push_back(category.id);
        return out;
    };
    // c3 is left out because it has no product. The order is that of the category list: the first
    // product is in c2, yet c1 comes first.
    EXPECT_EQ(names(c.categories("")), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(names(c.categories("1")), (std::vector<std::string>{"c1", "c2"}));
    EXPECT_EQ(names(c.categories("2")), (std::vector<std::string>{"c1"}));
    EXPECT_TRUE(c.categories("3").empty());
}

TEST(Catalogue, PagingAppliesOffsetAndLimitAsGiven) {
    Catalogue c = Catalogue::fromJson(sample(), "sample");
    auto all = c.products({});
    // The full list is 5, 3, 9. Limit 2 with offset 2 finds one entry left, 9; offset 3 is just
    // past the end and gives an empty page, not an error. An empty limit means no limit, while "0"
    // asks for no entries.
    const std::tuple<const char*, const char*, std::vector<std::int64_t>> cases[] = {
        {"", "", {5, 3, 9}}, {"10", "0", {5, 3, 9}}, {"2", "0", {5, 3}}, {"2", "2", {9}},
        {"10", "1", {3, 9}}, {"10", "3", {}},        {"0", "0", {}},     {"", "2", {9}},
    };
    for (const auto& [limit, offset, expected] : cases) {
        std::string error;
        auto page = parsePage(limit, offset, error);
        ASSERT_TRUE(page) << limit << "/" << offset << ": " << error;
        EXPECT_EQ(ids(slice(all, *page)), expected) << limit << "/" << offset;
    }
    // The whole text must be an integer of 0 or more; the last pair fails by its trailing space.
    for (auto [limit, offset] : {std::pair{"x", "0"}, {"10", "-1"}, {"1.5", "0"}, {"10", "2 "}}) {
        std::string error;
        EXPECT_FALSE(parsePage(limit, offset, error)) << limit << "/" << offset;
        EXPECT_FALSE(error.empty());
    }
}

TEST(Catalogue, FaultyFilesNameTheEntryAtFault) {
    // Each case breaks one thing in a fresh sample and lists texts the message must contain. A
    // product is named by its id, or by its position when the id itself is unusable, as in
    // "product 0"; brands and categories go by position.
    const std::tuple<const char*, std::function<void(json&)>, std::vector<std::string>> cases[] = {
        {"no products", [](json& j) { j.erase("products"); }, {"\"products\""}},
        {"separator in a title",
         [](json& j) { j["products"][1]["title"] = "a$#$b"; },
         {"product 3", "title", "$#$"}},
        {"separator in a name", [](json& j) { j["categories"][0]["name"] = "x$^$"; }, {"category 0", "name"}},
        {"missing field", [](json& j) { j["products"][0].erase("link"); }, {"product 5", "link"}},
        {"duplicate id", [](json& j) { j["products"][2]["id"] = 5; }, {"product 5", "duplicate"}},
        {"text id", [](json& j) { j["products"][0]["id"] = "5"; }, {"product 0", "id"}},
        {"unknown brand", [](json& j) { j["products"][0]["brand"] = "9"; }, {"product 5", "brand", "9"}},
        {"unknown category", [](json& j) { j["products"][0]["category"] = "c9"; }, {"product 5", "c9"}},
        {"picture path", [](json& j) { j["products"][0]["image"] = "../a.jpg"; }, {"product 5", "../a.jpg"}},
        {"picture with space",
         [](json& j) { j["products"][0]["images"][0] = "a b.jpg"; },
         {"product 5", "a b.jpg"}},
        {"category id with &", [](json& j) { j["categories"][0]["id"] = "a&b"; }, {"category 0", "a&b"}},
        {"duplicate brand", [](json& j) { j["brands"][1]["id"] = "1"; }, {"brand 1", "duplicate"}},
    };
    for (const auto& [what, change, expected] : cases) {
        json j = sample();
        change(j);
        try {
            Catalogue::fromJson(j, "cat.json");
            // Reached only when fromJson did not throw.
            ADD_FAILURE() << what << ": accepted";
        } catch (const CatalogueError& error) {
            std::string message = error.what();
            // rfind with position 0 can match only at the front, so this checks the prefix.
            EXPECT_EQ(message.rfind("cat.json: ", 0), 0u) << message;
            for (const auto& text : expected)
                EXPECT_NE(message.find(text), std::string::npos) << what << ": " << message;
        }
    }
}

TEST(Catalogue, EveryEntryAtFaultIsNamedOnALineOfItsOwn) {
    auto messageFor = [](const json& j) {
        try {
            Catalogue::fromJson(j, "cat.json");
        } catch (const CatalogueError& error) {
            return std::string(error.what());
        }
        return std::string("accepted");
    };
    json j = sample();
    j["products"][0].erase("link");
    j["products"][1]["title"] = "a$#$b";
    // No product uses this third category, so its broken id does not bring an unknown-category
    // fault with it.
    j["categories"][2]["id"] = "a b";
    j["brands"].push_back({{"id", "1"}, {"name", "again"}});
    std::string message = messageFor(j);
    // Brands come first, then categories, then products in file order, so product 5 stands before
    // product 3.
    EXPECT_EQ(message, "cat.json: brand 2: duplicate id \"1\"\n"
                       "cat.json: category 2: \"id\" must be a non-empty id usable in a query (got \"a b\")\n"
                       "cat.json: product 5: \"link\" must be a text\n"
                       "cat.json: product 3: \"title\" contains the record separator $#$");

    // A file gone wrong throughout names the first twenty and counts the rest.
    for (int i = 0; i < 30; ++i)
        j["brands"].push_back({{"id", "1"}, {"name", "again"}});
    // The brands now hold 31 duplicates, which with the category and the two products make 34
    // faults. Twenty lines joined by 19 line breaks, and one more break before the closing count,
    // give 20; 34 - 20 leaves the 14.
    message = messageFor(j);
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 20) << message;
    EXPECT_NE(message.find("\n(and 14 more entries at fault)"), std::string::npos) << message;
}

} // namespace
} // namespace backend
