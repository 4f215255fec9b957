/*
 * Turns a JSON catalogue into checked brands, categories and products held in memory, and answers
 * filter, lookup and paging questions over them. Loading walks brands, categories and products in
 * that order, because a product may name only ids already accepted from the first two lists.
 * Faults in entries are gathered and thrown together at the end, so a Catalogue is handed out only
 * when every entry passed. Product queries give pointers into the Catalogue's own list, which must
 * outlive them.
 */
#include "server/catalogue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <set>

namespace backend {
namespace {

using nlohmann::json;

// A text holding one of the record separators would split the record on the client's side.
constexpr std::string_view separators[] = {"$^$", "$#$", "$*$"};

// An entry that isn't an object, such as 7, fails like a missing field, because find gives end()
// for it too. An empty text passes; callers that can't accept one check for it themselves.
std::string requireText(const json& entry, const char* field, const std::string& where) {
    auto it = entry.find(field);
    if (it == entry.end() || !it->is_string())
        throw CatalogueError(where + ": \"" + field + "\" must be a text");
    std::string value = it->get<std::string>();
    for (auto separator : separators)
        if (value.find(separator) != std::string::npos)
            throw CatalogueError(where + ": \"" + field + "\" contains the record separator " +
                                 std::string(separator));
    return value;
}

// Ids are compared with query values such as brand=..., so characters that would end or split a
// value there are refused: "a&b" would arrive as "a" followed by a second parameter.
std::string requireId(const json& entry, const char* field, const std::string& where) {
    std::string id = requireText(entry, field, where);
    if (id.empty() || id.find_first_of("&?=# ") != std::string::npos)
        throw CatalogueError(where + ": \"" + field + "\" must be a non-empty id usable in a query (got \"" +
                             id + "\")");
    return id;
}

// Picture names end up verbatim in URLs and in cache file names on the phone.
std::string requirePictureName(const std::string& name, const std::string& where) {
    // The empty test must come first, as front() on an empty text is undefined. Refusing a leading
    // dot rules out "..", and no slash is allowed, so a name can't lead into another folder.
    bool plain = !name.empty() && name.front() != '.' && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
    if (!plain)
        throw CatalogueError(where + ": picture name \"" + name +
                             "\" must be a plain file name (letters, digits, '.', '_', '-')");
    return name;
}

const json& requireArray(const json& root, const char* field, const std::string& source) {
    auto it = root.find(field);
    if (it == root.end() || !it->is_array())
        throw CatalogueError(source + ": \"" + field + "\" must be a list");
    return *it;
}

// Every entry at fault, so that one look at the message mends the whole file.
class Faults {
  public:
    // Keeps an entry's CatalogueError as a message so that the loop goes on to the next entry.
    // Other exception types pass through and end the load.
    template <typename Read> void check(Read&& read) {
        try {
            read();
        } catch (const CatalogueError& error) {
            messages_.push_back(error.what());
        }
    }

    void throwIfAny() const {
        if (messages_.empty()) return;
        // With 23 messages the text holds the first 20 and ends with "(and 3 more entries at
        // fault)".
        constexpr std::size_t shown = 20;
        std::string text;
        for (std::size_t i = 0; i < messages_.size() && i < shown; ++i)
            text += (i ? "\n" : "") + messages_[i];
        if (messages_.size() > shown)
            text += "\n(and " + std::to_string(messages_.size() - shown) + " more entries at fault)";
        throw CatalogueError(text);
    }

  private:
    std::vector<std::string> messages_;
};

// Stops at the product's first fault, so each product adds at most one message. Messages name it
// by its position, counted from zero, until the id is known.
Product readProduct(const json& entry, const std::string& source, std::size_t position,
                    const std::set<std::string>& brandIds, const std::set<std::string>& categoryIds,
                    std::set<std::int64_t>& productIds) {
    std::string where = source + ": product " + std::to_string(position);
    auto id = entry.find("id");
    // 3.0 and "3" are refused because they aren't JSON integers. An integer above the signed
    // 64-bit range turns negative in the conversion and is refused as well.
    if (id == entry.end() || !id->is_number_integer() || id->get<std::int64_t>() < 0)
        throw CatalogueError(where + ": \"id\" must be a whole number of zero or more");
    Product product;
    product.id = id->get<std::int64_t>();
    where = source + ": product " + std::to_string(product.id);
    // The id is claimed before the other fields are checked, so a second product with it counts as
    // a duplicate even when the first one fails further down.
    if (!productIds.insert(product.id).second) throw CatalogueError(where + ": duplicate id");
    product.brand = requireText(entry, "brand", where);
    if (!brandIds.count(product.brand))
        throw CatalogueError(where + ": unknown brand \"" + product.brand + "\"");
    product.category = requireText(entry, "category", where);
    if (!categoryIds.count(product.category))
        throw CatalogueError(where + ": unknown category \"" + product.category + "\"");
    product.title = requireText(entry, "title", where);
    product.subtitle = requireText(entry, "subtitle", where);
    product.description = requireText(entry, "description", where);
    product.link = requireText(entry, "link", where);
    product.image = requirePictureName(requireText(entry, "image", where), where);
    auto images = entry.find("images");
    if (images == entry.end() || !images->is_array())
        throw CatalogueError(where + ": \"images\" must be a list of picture names");
    for (const auto& image : *images) {
        if (!image.is_string()) throw CatalogueError(where + ": \"images\" must hold texts only");
        product.images.push_back(requirePictureName(image.get<std::string>(), where));
    }
    return product;
}

// The whole text must be digits: "12x" stops at the x and fails, as do an empty text, a sign and a
// number too big for size_t. A failed call may still have changed value (to 12 for "12x"), so
// callers must drop it.
bool parseSize(std::string_view text, std::size_t& value) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

} // namespace

Catalogue Catalogue::load(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw CatalogueError(file.string() + ": cannot open the catalogue file");
    json parsed = json::parse(in, nullptr, false);
    if (parsed.is_discarded()) throw CatalogueError(file.string() + ": not valid JSON");
    return fromJson(parsed, file.string());
}

Catalogue Catalogue::fromJson(const json& root, std::string_view sourceName) {
    std::string source(sourceName);
    if (!root.is_object()) throw CatalogueError(source + ": the catalogue must be a JSON object");
    Catalogue catalogue;
    std::set<std::string> brandIds, categoryIds;
    std::set<std::int64_t> productIds;
    Faults faults;
    std::size_t index = 0;

    // The capture runs index++ once for each entry, so the numbering also advances past entries
    // that fail. The list itself is looked up outside check(), so a missing "brands" throws at
    // once.
    for (const auto& entry : requireArray(root, "brands", source))
        faults.check([&, where = source + ": brand " + std::to_string(index++)] {
            // Both fields are read before the id is recorded, so a brand with a broken name stays
            // unknown and products naming it are reported too.
            Brand brand{requireId(entry, "id", where), requireText(entry, "name", where)};
            if (!brandIds.insert(brand.id).second)
                throw CatalogueError(where + ": duplicate id \"" + brand.id + "\"");
            catalogue.brands_.push_back(std::move(brand));
        });
    index = 0;
    for (const auto& entry : requireArray(root, "categories", source))
        faults.check([&, where = source + ": category " + std::to_string(index++)] {
            Category category{requireId(entry, "id", where), requireText(entry, "name", where)};
            if (!categoryIds.insert(category.id).second)
                throw CatalogueError(where + ": duplicate id \"" + category.id + "\"");
            catalogue.categories_.push_back(std::move(category));
        });
    index = 0;
    for (const auto& entry : requireArray(root, "products", source))
        faults.check([&, position = index++] {
            catalogue.products_.push_back(readProduct(entry, source, position, brandIds, categoryIds, productIds));
        });
    // Without this call the catalogue would be returned with the refused entries silently left
    // out.
    faults.throwIfAny();
    return catalogue;
}

std::vector<Category> Catalogue::categories(std::string_view brand) const {
    std::vector<Category> result;
    for (const auto& category : categories_) {
        // Even with an empty brand, a category needs at least one product to be listed.
        bool used = std::any_of(products_.begin(), products_.end(), [&](const Product& p) {
            return p.category == category.id && (brand.empty() || p.brand == brand);
        });
        if (used) result.push_back(category);
    }
    return result;
}

std::vector<const Product*> Catalogue::products(const Filter& filter) const {
    std::vector<const Product*> result;
    for (const auto& product : products_) {
        if (!filter.brand.empty() && product.brand != filter.brand) continue;
        if (!filter.category.empty() && product.category != filter.category) continue;
        result.push_back(&product);
    }
    return result;
}

const Product* Catalogue::product(std::int64_t id) const {
    auto it = std::find_if(products_.begin(), products_.end(), [&](const Product& p) { return p.id == id; });
    return it == products_.end() ? nullptr : &*it;
}

std::optional<Page> parsePage(std::string_view limit, std::string_view offset, std::string& error) {
    Page page;
    // An empty text leaves the limit unset, which differs from "0": slice takes unset as
    // everything to the end and 0 as no records.
    if (!limit.empty()) {
        std::size_t value = 0;
        if (!parseSize(limit, value)) {
            error = "limit must be a whole number, got \"" + std::string(limit) + "\"";
            return std::nullopt;
        }
        page.limit = value;
    }
    if (!offset.empty() && !parseSize(offset, page.offset)) {
        error = "offset must be a whole number, got \"" + std::string(offset) + "\"";
        return std::nullopt;
    }
    return page;
}

std::vector<const Product*> slice(const std::vector<const Product*>& all, const Page& page) {
    // Keeps the unsigned subtraction below from wrapping round. With 10 records, offset 8 and
    // limit 5, count starts at 2 and stays 2, so the last two are returned; offset 10 gives an
    // empty list.
    if (page.offset >= all.size()) return {};
    std::size_t count = all.size() - page.offset;
    if (page.limit) count = std::min(count, *page.limit);
    auto first = all.begin() + static_cast<std::ptrdiff_t>(page.offset);
    return {first, first + static_cast<std::ptrdiff_t>(count)};
}

} // namespace backend
