#pragma once
// The catalogue's plain-text answers: records closed by "$^$", fields joined by "$#$",
// picture names closed by "$*$". The app stores these bodies byte for byte, so every byte counts.

#include "server/catalogue.h"

#include <string>
#include <string_view>
#include <vector>

namespace backend {

/// "id$#$name$^$" for each category.
std::string categoryList(const std::vector<Category>& categories);

/// "id$#$title$#$subtitle$#$image$#$<pictureBase><image>$^$" for each product.
std::string productList(const std::vector<const Product*>& products, std::string_view pictureBase);

/// "id$#$" for each product.
std::string productIdList(const std::vector<const Product*>& products);
std::string productIdListOf(const std::vector<std::int64_t>& ids);

/// The number of products as a decimal text, nothing else.
std::string productCount(std::size_t count);

/// "id$#$title$#$description$#$link$#$brand$#$category$#$a.jpg$*$b.png$*$$#$<pictureBase>": eight fields,
/// the last one the base address the picture names are appended to.
std::string productDetail(const Product& product, std::string_view pictureBase);

} // namespace backend
