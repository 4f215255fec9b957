#pragma once
// The product catalogue the back end serves, read from the data folder's catalogue.json.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

struct Brand {
    std::string id;
    std::string name;
};

struct Category {
    std::string id;
    std::string name;
};

struct Product {
    std::int64_t id = 0;
    std::string brand;    ///< a Brand id
    std::string category; ///< a Category id
    std::string title;    ///< tile's first label, detail title
    std::string subtitle; ///< tile's second label (the only label of the daily-refresh tiles)
    std::string description;
    std::string link;                ///< shop page opened in the browser
    std::string image;               ///< tile picture, a file of the pictures folder
    std::vector<std::string> images; ///< detail pictures, files of the pictures folder
};

/// A catalogue file that can't be served; the message names the file and each entry at fault (one a
/// line, the first twenty).
class CatalogueError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// An unset or empty filter matches everything, as the app sends "category=" for all categories.
struct Filter {
    std::string brand;
    std::string category;
};

class Catalogue {
  public:
    /// Reads and checks a catalogue file; throws CatalogueError naming the file and the entries at fault.
    static Catalogue load(const std::filesystem::path& file);

    /// Builds from parsed JSON; `source` names the origin in errors.
    static Catalogue fromJson(const nlohmann::json& json, std::string_view source);

    /// Categories that hold at least one product of the filter's brand, in catalogue order.
    std::vector<Category> categories(std::string_view brand) const;

    /// Products matching the filter, in catalogue order.
    std::vector<const Product*> products(const Filter& filter) const;

    /// The product with this id, or null.
    const Product* product(std::int64_t id) const;

    const std::vector<Brand>& brands() const { return brands_; }
    const std::vector<Category>& allCategories() const { return categories_; }
    const std::vector<Product>& allProducts() const { return products_; }

  private:
    std::vector<Brand> brands_;
    std::vector<Category> categories_;
    std::vector<Product> products_;
};

/// A slice of a list: offset in records and an optional count.
struct Page {
    std::optional<std::size_t> limit;
    std::size_t offset = 0;
};

/// Reads "limit" and "offset" query values; empty means no limit / offset 0. Nothing (and `error` set)
/// when a value is not a whole number.
std::optional<Page> parsePage(std::string_view limit, std::string_view offset, std::string& error);

/// The records of `all` that the page selects.
std::vector<const Product*> slice(const std::vector<const Product*>& all, const Page& page);

} // namespace backend
