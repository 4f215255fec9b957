/*
 * Builds the catalogue's text answers by appending values and separator marks to one string.
 * Values are copied in without escaping, so the marks must not occur in catalogue texts. An empty
 * list gives an empty body.
 */
#include "server/records.h"

namespace backend {
namespace {

constexpr std::string_view recordEnd = "$^$";
constexpr std::string_view field = "$#$";
constexpr std::string_view pictureEnd = "$*$";

} // namespace

std::string categoryList(const std::vector<Category>& categories) {
    std::string out;
    for (const auto& category : categories) {
        out += category.id;
        out += field;
        out += category.name;
        out += recordEnd;
    }
    return out;
}

std::string productList(const std::vector<const Product*>& products, std::string_view pictureBase) {
    std::string out;
    for (const Product* product : products) {
        out += std::to_string(product->id);
        out += field;
        out += product->title;
        out += field;
        out += product->subtitle;
        out += field;
        // The image goes out twice, bare and as an address: "a.jpg" with base "pics/" gives
        // "a.jpg$#$pics/a.jpg". No slash is added, so the base must bring its own.
        out += product->image;
        out += field;
        out += pictureBase;
        out += product->image;
        out += recordEnd;
    }
    return out;
}

std::string productIdList(const std::vector<const Product*>& products) {
    std::vector<std::int64_t> ids;
    for (const Product* product : products)
        ids.push_back(product->id);
    return productIdListOf(ids);
}

std::string productIdListOf(const std::vector<std::int64_t>& ids) {
    std::string out;
    // The mark follows the last id too: 7 and 9 give "7$#$9$#$".
    for (std::int64_t id : ids) {
        out += std::to_string(id);
        out += field;
    }
    return out;
}

std::string productCount(std::size_t count) {
    return std::to_string(count);
}

std::string productDetail(const Product& product, std::string_view pictureBase) {
    std::string pictures;
    // A product without pictures leaves this field empty but present, so the field count stays
    // eight.
    for (const auto& image : product.images) {
        pictures += image;
        pictures += pictureEnd;
    }
    std::string out = std::to_string(product.id);
    // Each part is preceded by the mark, so the text ends with pictureBase and has no closing
    // mark.
    for (std::string_view part :
         {std::string_view(product.title), std::string_view(product.description),
          std::string_view(product.link), std::string_view(product.brand), std::string_view(product.category),
          std::string_view(pictures), pictureBase}) {
        out += field;
        out += part;
    }
    return out;
}

} // namespace backend
