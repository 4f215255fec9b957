// Record formats, cache names and the next/previous rule, on the texts the server sends.

#include "catalogue/catalogue_records.h"
#include "catalogue/catalogue_steps.h"
#include "catalogue/product_position.h"
#include "engine/core/runtime.h"
#include "hub/maindata.h"

#include <gtest/gtest.h>

#include <limits>

using namespace catalogue;

// Covers the two splitters side by side: splitPieces returns whatever stands between separators,
// while splitItems returns only what a separator closes.
TEST(CatalogueRecords, SplittingKeepsEmptyPiecesAndDropsTheUnterminatedTail) {
    // Two separators in a row give an empty middle piece, so the fields after a blank one keep
    // their positions.
    EXPECT_EQ(splitPieces("a$#$$#$b", kFieldSep), (std::vector<std::string>{"a", "", "b"}));
    // Empty text yields one empty piece, not an empty list; a caller that tests only the size
    // would see one entry.
    EXPECT_EQ(splitPieces("", kFieldSep), (std::vector<std::string>{""}));
    EXPECT_EQ(splitItems("12$#$15$#$18$#$", kFieldSep), (std::vector<std::string>{"12", "15", "18"}));
    // A single record lacking its closing separator is no record.
    EXPECT_TRUE(splitItems("1$#$a$#$b$#$c.jpg$#$http://x/c.jpg", kRecordEnd).empty());
    // Each record has five fields, and "$^$" closes both, so splitItems returns two.
    const std::string two = "1$#$a$#$b$#$c.jpg$#$u$^$2$#$d$#$e$#$f.png$#$v$^$";
    auto records = splitItems(two, kRecordEnd);
    ASSERT_EQ(records.size(), 2u);
    ParseProblem problem;
    // Parsing the second record also shows that no part of the first record's end mark leaks into
    // its id.
    auto second = parseProduct(records[1], problem);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->id, "2");
    EXPECT_EQ(second->imageName, "f.png");
    EXPECT_EQ(second->imageUrl, "v");
}

TEST(CatalogueRecords, RecordsWithTooFewFieldsAreRefusedWithAReason) {
    // One problem object serves all the calls here; a later refusal has to replace the earlier
    // reason, as the detail check shows.
    ParseProblem problem;
    EXPECT_FALSE(parseProduct("1$#$a$#$b$#$c.jpg", problem));
    EXPECT_EQ(problem.reason, "product record has 4 fields, needs 5");
    EXPECT_FALSE(parseCategory("1", problem));
    // The picture list has its own separator, "$*$", and counts as one field, so this text has
    // seven fields: the picture base is missing.
    EXPECT_FALSE(parseDetail("1$#$t$#$d$#$l$#$b$#$c$#$a.jpg$*$", problem));
    EXPECT_EQ(problem.reason, "product detail record has 7 fields, needs 8");

    // A category needs two fields; further ones are ignored rather than refused.
    auto category = parseCategory("2$#$Caps$#$ignored", problem);
    ASSERT_TRUE(category);
    EXPECT_EQ(category->id, "2");
    EXPECT_EQ(category->name, "Caps");

    // Field seven holds both picture names and field eight their base. The "$*$" after b.png
    // closes the list and adds no third, empty picture.
    auto detail = parseDetail(
        "9$#$Tee$#$Soft$#$https://shop/9$#$1$#$2$#$a.jpg$*$b.png$*$$#$http://h/pictures/", problem);
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->pictures, (std::vector<std::string>{"a.jpg", "b.png"}));
    // The address is plain concatenation, so the base must bring its own closing slash.
    EXPECT_EQ(detail->pictureBase + detail->pictures[1], "http://h/pictures/b.png");
    EXPECT_EQ(detail->link, "https://shop/9");
}

TEST(CatalogueRecords, CountsAreDecimalNumbersOnly) {
    struct Case {
        const char* text;
        std::optional<int> count;
    };
    // An empty optional keeps an unusable answer apart from a real count of 0. Signs, spaces and
    // trailing letters are refused, and 99999999999 is refused instead of wrapping into a wrong
    // int.
    for (const Case& c : {Case{"23", 23}, Case{"0", 0}, Case{"", std::nullopt}, Case{"12a", std::nullopt},
                          Case{" 3", std::nullopt}, Case{"-1", std::nullopt},
                          Case{"99999999999", std::nullopt}, Case{"<html>", std::nullopt}})
        EXPECT_EQ(parseCount(c.text), c.count) << c.text;
    // Pages hold ten products and a started page counts: 11 products need 2 pages, none need 0.
    EXPECT_EQ(pagesFor(10), 1);
    EXPECT_EQ(pagesFor(11), 2);
    EXPECT_EQ(pagesFor(0), 0);
}

TEST(CatalogueRecords, CachedImageNamesAndSafeNames) {
    EXPECT_EQ(cachedImageName("shirt.jpg"), "shirt.pent");
    EXPECT_EQ(cachedImageName("logo.png"), "logo.pent");
    EXPECT_EQ(cachedImageName("photo.webp"), "photo.webp");
    // The replacement is not limited to the extension: jpg, png and the final jpg each become
    // pent.
    EXPECT_EQ(cachedImageName("jpgpng.jpg"), "pentpent.pent");

    // Refused are empty names, the two dot folders, and names with a slash, backslash, colon or
    // line break.
    for (const char* bad : {"", ".", "..", "../x.jpg", "a/b.jpg", "..\\x", "c:x", "a\nb"})
        EXPECT_FALSE(isSafeFileName(bad)) << bad;
    // Leading dots alone do not condemn a name: "..jpg" is an ordinary file name.
    for (const char* good : {"101", "shirt.jpg", "..jpg", "a-b_c.png"})
        EXPECT_TRUE(isSafeFileName(good)) << good;
}

TEST(ProductPosition, NextAndPreviousWrapAroundTheIdList) {
    const auto ids = splitPieces("12$#$15$#$18$#$", kFieldSep);
    struct Case {
        const char* id;
        const char* action;
        const char* shown;
    };
    // In the list 12, 15, 18, next from 18 (position 2) wraps to position 0, and prev from 12
    // wraps to position 2. The closing separator must not count as a fourth product. Other actions
    // leave the id as it is.
    for (const Case& c : {Case{"18", "next", "12"}, Case{"18", "prev", "15"}, Case{"15", "next", "18"},
                          Case{"12", "prev", "18"}, Case{"15", "", "15"}, Case{"15", "open", "15"},
                          // An id missing from the list counts as the first product.
                          Case{"99", "next", "15"}, Case{"99", "prev", "18"}})
        EXPECT_EQ(neighbourFor(ids, c.id, c.action), c.shown) << c.id << " " << c.action;

    const auto single = splitPieces("7$#$", kFieldSep);
    EXPECT_EQ(neighbourFor(single, "7", "next"), "7");
    EXPECT_EQ(neighbourFor(single, "7", "prev"), "7");
    // The list here is one empty piece; the current id must come back, not that empty text.
    EXPECT_EQ(neighbourFor(splitPieces("", kFieldSep), "7", "next"), "7");
    // Duplicates: the last match wins.
    EXPECT_EQ(positionOf(splitPieces("5$#$6$#$5$#$", kFieldSep), "5"), 2);
}

TEST(CatalogueSteps, RequestsAndCacheNamesFollowTheHubsState) {
    engine::Runtime rt;
    auto& md = rt.scene().createObject("MainData").addComponent<maindata>();
    md.brand = "1";
    struct Case {
        AnswerStep step;
        const char* cacheName;
        const char* request;
    };
    // Compares both texts of a step, since the request decides what is fetched and the cache name
    // where the answer is kept.
    auto check = [](const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            EXPECT_EQ(c.step.cacheName, c.cacheName);
            EXPECT_EQ(c.step.request, c.request);
        }
    };
    check({{categoriesStep(md), "CategoriesIDb1.txt", "api/categories?brand=1"},
           {productIdsStep(md), "AllProductIdb1.txt", "api/productIds?category=&brand=1"},
           {productCountStep(md), "productsCountb1.txt", "api/productsCount?category=&brand=1"},
           {productPageStep(md), "AllData0catb1.txt", "api/products?limit=10&offset=0&category=&brand=1"},
           {allProductsStep(md), "AllDatacatb1.txt", "api/products?limit=&offset=&category=&brand=1"},
           {productDetailStep(md, "12"), "Product/12/12data.txt", "api/productDetail/12"}});
    // Steps read the hub when they are built, so these changes affect only the cases below. Page 1
    // gives offset 1 × 10 = 10, and "AllData1cat7sb2.txt" joins page 1, category 7, session s and
    // brand 2. The daily steps leave out session and brand and send the page number itself as
    // offset.
    md.session = "s";
    md.brand = "2";
    md.filterCategory = "7";
    md.page = 1;
    md.cachePath = "/stamps/";
    check({{productPageStep(md), "AllData1cat7sb2.txt", "api/products?limit=10&offset=10&category=7&brand=2"},
           {productIdsStep(md), "AllProductId7sb2.txt", "api/productIds?category=7&brand=2"},
           {productDetailStep(md, "12"), "Product/12/12datas.txt", "api/productDetail/12"},
           {dailyProductPageStep(md, "231226"), "AllData1cat7.txt",
            "api/products?limit=10&offset=1&category=7"},
           {dailyCategoriesStep(md, "231226"), "CategoriesID.txt", "api/categories"}});
    // The second argument goes into the stamp's name after a D but not into the cache name, so
    // another value means another stamp for the same cached file.
    EXPECT_EQ(dailyProductPageStep(md, "231226").freshnessStamp, "/stamps/AllData1cat7D231226.txt");
    EXPECT_EQ(dailyProductIdsStep(md, "231226").freshnessStamp, "/stamps/AllProductId7D231226.txt");
    // Only product lists need a body; only category and id lists are copied from the package.
    EXPECT_TRUE(productPageStep(md).serverNeedsBody);
    EXPECT_FALSE(productCountStep(md).serverNeedsBody);
    EXPECT_TRUE(categoriesStep(md).copyPackaged);
    EXPECT_FALSE(productPageStep(md).copyPackaged);
    EXPECT_FALSE(productDetailStep(md, "1").marksOffline);
    EXPECT_FALSE(viewerProductIdsStep(md).followsOffline);
}
