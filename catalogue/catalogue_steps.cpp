/*
 * Describes each catalogue request as an AnswerStep: its cache name, its server query and how a
 * failure or an empty text is treated. The functions only build values; sending and reading are
 * left to the answer chain. Brand, category, session and page are read from the hub during the
 * call, so they must be set before a step is built. The daily steps share one helper and tie their
 * cached answers to a dated stamp.
 */
#include "catalogue/catalogue_steps.h"

#include "hub/maindata.h"

#include <ctime>

namespace catalogue {

namespace {
// The letter between the two parts keeps them apart: session "1" with brand "23" gives "1b23",
// session "12" with brand "3" gives "12b3".
std::string sb(const maindata& md) {
    return md.session + "b" + md.brand;
}
std::string query(const maindata& md) {
    return "category=" + md.filterCategory + "&brand=" + md.brand;
}
} // namespace

AnswerStep categoriesStep(const maindata& md) {
    AnswerStep s;
    s.cacheName = "CategoriesID" + sb(md) + ".txt";
    s.request = "api/categories?brand=" + md.brand;
    s.copyPackaged = true;
    return s;
}

AnswerStep productIdsStep(const maindata& md) {
    AnswerStep s;
    s.cacheName = "AllProductId" + md.filterCategory + sb(md) + ".txt";
    s.request = "api/productIds?" + query(md);
    s.copyPackaged = true;
    return s;
}

AnswerStep viewerProductIdsStep(const maindata& md) {
    // Starting from the loaders' step keeps the cache name and request identical, so both use the
    // same cached file.
    AnswerStep s = productIdsStep(md);
    s.copyPackaged = false;
    s.followsOffline = false;
    // A failed request here leaves the hub's offline state as it was for the other loaders.
    s.marksOffline = false;
    s.acceptsEmpty = true;
    return s;
}

AnswerStep productCountStep(const maindata& md) {
    AnswerStep s;
    s.cacheName = "productsCount" + md.filterCategory + sb(md) + ".txt";
    s.request = "api/productsCount?" + query(md);
    return s;
}

AnswerStep productPageStep(const maindata& md) {
    AnswerStep s;
    s.cacheName = "AllData" + std::to_string(md.page) + "cat" + md.filterCategory + sb(md) + ".txt";
    // The cache name carries the page number and the request the product offset: page 3 is stored
    // under "AllData3cat" and asks for offset=30.
    s.request = "api/products?limit=10&offset=" + std::to_string(md.page * 10) + "&" + query(md);
    s.serverNeedsBody = true;
    return s;
}

AnswerStep allProductsStep(const maindata& md) {
    AnswerStep s;
    s.cacheName = "AllDatacat" + md.filterCategory + sb(md) + ".txt";
    // The page is in neither the name nor the request, so one file serves the whole category.
    s.request = "api/products?limit=&offset=&" + query(md);
    s.serverNeedsBody = true;
    return s;
}

AnswerStep productDetailStep(const maindata& md, const std::string& productId) {
    AnswerStep s;
    // Each product has its own folder. The name varies with the session but not with the brand.
    s.cacheName = "Product/" + productId + "/" + productId + "data" + md.session + ".txt";
    s.request = "api/productDetail/" + productId;
    s.marksOffline = false;
    s.acceptsEmpty = true;
    return s;
}

namespace {
AnswerStep daily(const maindata& md, std::string cacheName, std::string request, std::string stamp) {
    AnswerStep s;
    s.cacheName = std::move(cacheName);
    s.request = std::move(request);
    // The stamp is an absolute path while cacheName stays relative. No separator is added between
    // the folder and the stamp, so cachePath has to end with one.
    s.freshnessStamp = md.cachePath + stamp;
    s.timesRequest = true;
    return s;
}
} // namespace

AnswerStep dailyCategoriesStep(const maindata& md, const std::string& day) {
    // The cache name has no day in it, so a new answer replaces the old file. Only the stamp's
    // name changes with the day, which makes yesterday's copy stop counting.
    auto s = daily(md, "CategoriesID.txt", "api/categories", "CategoriesIDD" + day + ".txt");
    s.copyPackaged = true;
    return s;
}

AnswerStep dailyProductIdsStep(const maindata& md, const std::string& day) {
    const std::string& c = md.filterCategory;
    auto s = daily(md, "AllProductId" + c + ".txt", "api/productIds?category=" + c,
                   "AllProductId" + c + "D" + day + ".txt");
    s.copyPackaged = true;
    return s;
}

AnswerStep dailyProductCountStep(const maindata& md, const std::string& day) {
    const std::string& c = md.filterCategory;
    return daily(md, "productsCount" + c + ".txt", "api/productsCount?category=" + c,
                 "productsCount" + c + "D" + day + ".txt");
}

AnswerStep dailyProductPageStep(const maindata& md, const std::string& day) {
    const std::string& c = md.filterCategory;
    const std::string p = std::to_string(md.page);
    auto s =
        daily(md, "AllData" + p + "cat" + c + ".txt", "api/products?limit=10&offset=" + p + "&category=" + c,
              "AllData" + p + "cat" + c + "D" + day + ".txt");
    s.serverNeedsBody = true;
    return s;
}

std::string today() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Six digits and the terminator take seven bytes, so the text fits; a longer format needs a
    // larger buffer.
    char text[8];
    std::strftime(text, sizeof text, "%d%m%y", &local);
    return text;
}

} // namespace catalogue
