/*
 * Answers the catalogue's HTTP requests with plain-text records and serves the picture files. Each
 * catalogue handler reads its query or path values, asks the store, and passes the result to a
 * record formatter. Product answers also carry the address under which this same server offers
 * pictures, worked out for each request.
 */
#include "server/catalogue_routes.h"

#include "server/log_text.h"
#include "server/path_guard.h"
#include "server/records.h"
#include "server/request_util.h"

#include <charconv>

namespace backend {
namespace {

constexpr const char* plainText = "text/plain; charset=utf-8";

Filter filterOf(const httplib::Request& req) {
    return {param(req, "brand"), param(req, "category")};
}

std::string pictureBase(const httplib::Request& req, const CatalogueSite& site) {
    return baseUrlFor(req, site.publicUrl) + "pictures/";
}

// The pointers borrow from the vector passed in, so the caller must keep it in a variable until
// the formatter is done; a temporary would leave them dangling.
std::vector<const Product*> pointers(const std::vector<Product>& products) {
    std::vector<const Product*> result;
    for (const auto& product : products)
        result.push_back(&product);
    return result;
}

} // namespace

void registerCatalogueRoutes(RouteTable& routes, CatalogueSite site) {
    // Each handler holds a share of the one site, which keeps it alive after this function
    // returns. It is const because requests may run on several threads at once.
    auto s = std::make_shared<const CatalogueSite>(std::move(site));

    routes.get("/api/categories", [s](const httplib::Request& req, httplib::Response& res) {
        answer(res, 200, categoryList(s->store->categories(param(req, "brand"))), plainText);
    });
    routes.get("/api/productIds", [s](const httplib::Request& req, httplib::Response& res) {
        answer(res, 200, productIdListOf(s->store->productIds(filterOf(req))), plainText);
    });
    routes.get("/api/productsCount", [s](const httplib::Request& req, httplib::Response& res) {
        answer(res, 200, productCount(s->store->productCount(filterOf(req))), plainText);
    });
    routes.get("/api/products", [s](const httplib::Request& req, httplib::Response& res) {
        std::string error;
        auto page = parsePage(param(req, "limit"), param(req, "offset"), error);
        // Malformed paging is answered before the store is asked for anything.
        if (!page) return answer(res, 400, error + "\n", plainText);
        auto records = s->store->products(filterOf(req), *page);
        answer(res, 200, productList(pointers(records), pictureBase(req, *s)), plainText);
    });
    routes.get("/api/productDetail/(.*)", [s](const httplib::Request& req, httplib::Response& res) {
        std::string text = req.matches[1];
        std::int64_t id = -1;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
        std::optional<Product> product;
        // The whole text must be a number, so "12abc" and an empty text get the same 404 as an
        // unknown id, while "007" finds product 7.
        if (error == std::errc() && end == text.data() + text.size()) product = s->store->product(id);
        if (!product) return answer(res, 404, "no product \"" + text + "\"\n", plainText);
        answer(res, 200, productDetail(*product, pictureBase(req, *s)), plainText);
    });
    routes.get("/pictures/(.*)", [s](const httplib::Request& req, httplib::Response& res) {
        std::string name = req.matches[1];
        // The name comes from the request, so it is resolved against the pictures folder before
        // any read. A refused path gives 403, a file that can't be read 404.
        auto file = resolveInside(s->picturesDir, name);
        if (!file) {
            logLine("refused picture path outside the pictures folder: " + req.path);
            return answer(res, 403, "forbidden\n", plainText);
        }
        auto content = readWholeFile(*file);
        if (!content) return answer(res, 404, "no picture \"" + name + "\"\n", plainText);
        answer(res, 200, std::move(*content), contentTypeFor(name));
    });
}

} // namespace backend
