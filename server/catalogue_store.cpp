/*
 * Answers catalogue questions by running named statements on a pooled connection and turning the
 * text columns that come back into the catalogue's own types. The statement table is the hub:
 * prepareAll registers it on a connection, and the methods then refer to its entries by name and
 * pass values in placeholder order. Connections come from the factory built in the constructor,
 * which makes the tables before handing one over. Writing goes through replace, whose single
 * transaction spans reading the stored digest, swapping the rows and storing the new digest, so
 * rows and digest change together.
 */
#include "server/catalogue_store.h"

#include <algorithm>
#include <limits>

namespace backend {
namespace {

using Type = SqlType;

// Only what both databases take alike: no AUTOINCREMENT/SERIAL, positions given by the importer.
constexpr const char* schema = R"(
CREATE TABLE IF NOT EXISTS catalogue_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS brands (position INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE, name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS categories (position INTEGER PRIMARY KEY, id TEXT NOT NULL UNIQUE,
                                       name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS products (position INTEGER PRIMARY KEY, id BIGINT NOT NULL UNIQUE,
                                     brand TEXT NOT NULL, category TEXT NOT NULL, title TEXT NOT NULL,
                                     subtitle TEXT NOT NULL, description TEXT NOT NULL, link TEXT NOT NULL,
                                     image TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS products_by_brand ON products (brand, category, position);
CREATE INDEX IF NOT EXISTS products_by_category ON products (category, position);
CREATE TABLE IF NOT EXISTS product_images (product_id BIGINT NOT NULL, position INTEGER NOT NULL,
                                           name TEXT NOT NULL, PRIMARY KEY (product_id, position));
)";

// `name` is what run() is given, and `types` holds one entry per distinct placeholder, in the
// order $1, $2 and so on. A placeholder used twice counts once: "categories" has $1 in two places
// but lists a single Text.
struct Statement {
    const char* name;
    const char* sql;
    std::vector<Type> types;
};

// An empty brand or category matches every product, as the catalogue's filters do.
const Statement statements[] = {
    {"categories",
     "SELECT c.id, c.name FROM categories c WHERE EXISTS (SELECT 1 FROM products p WHERE p.category = c.id "
     "AND ($1 = '' OR p.brand = $1)) ORDER BY c.position",
     {Type::Text}},
    {"product_ids", "SELECT id FROM products WHERE ($1 = '' OR brand = $1) AND ($2 = '' OR category = $2) ORDER BY position", {Type::Text, Type::Text}},
    {"product_count", "SELECT COUNT(*) FROM products WHERE ($1 = '' OR brand = $1) AND ($2 = '' OR category = $2)", {Type::Text, Type::Text}},
    {"products",
     "SELECT id, title, subtitle, image FROM products WHERE ($1 = '' OR brand = $1) AND ($2 = '' OR "
     "category = $2) ORDER BY position LIMIT $3 OFFSET $4",
     {Type::Text, Type::Text, Type::Integer, Type::Integer}},
    {"product",
     "SELECT id, brand, category, title, subtitle, description, link, image FROM products WHERE id = $1",
     {Type::Integer}},
    {"product_images", "SELECT name FROM product_images WHERE product_id = $1 ORDER BY position", {Type::Integer}},
    {"pictures",
     "SELECT id, image FROM products UNION ALL SELECT product_id, name FROM product_images",
     {}},
    {"counts",
     "SELECT (SELECT COUNT(*) FROM brands), (SELECT COUNT(*) FROM categories), (SELECT COUNT(*) FROM products)",
     {}},
    {"meta", "SELECT value FROM catalogue_meta WHERE key = $1", {Type::Text}},
    {"set_meta",
     "INSERT INTO catalogue_meta (key, value) VALUES ($1, $2) ON CONFLICT (key) DO UPDATE SET value = "
     "excluded.value",
     {Type::Text, Type::Text}},
    {"clear_images", "DELETE FROM product_images", {}},
    {"clear_products", "DELETE FROM products", {}},
    {"clear_categories", "DELETE FROM categories", {}},
    {"clear_brands", "DELETE FROM brands", {}},
    {"add_brand", "INSERT INTO brands (position, id, name) VALUES ($1, $2, $3)",
     {Type::Integer, Type::Text, Type::Text}},
    {"add_category", "INSERT INTO categories (position, id, name) VALUES ($1, $2, $3)",
     {Type::Integer, Type::Text, Type::Text}},
    {"add_product",
     "INSERT INTO products (position, id, brand, category, title, subtitle, description, link, image) "
     "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)",
     {Type::Integer, Type::Integer, Type::Text, Type::Text, Type::Text, Type::Text, Type::Text, Type::Text,
      Type::Text}},
    {"add_image", "INSERT INTO product_images (product_id, position, name) VALUES ($1, $2, $3)",
     {Type::Integer, Type::Integer, Type::Text}},
};

constexpr const char* digestKey = "catalogue_digest";

void prepareAll(SqlConnection& connection) {
    for (const auto& statement : statements)
        connection.prepare(statement.name, statement.sql, statement.types);
}

// Columns arrive as text. std::stoll throws std::invalid_argument when the text has no leading
// number, so use this for integer columns alone.
std::int64_t toInt(const std::string& text) {
    return std::stoll(text);
}

// The database takes signed 64-bit integers, so a larger unsigned value is cut to
// 9223372036854775807 instead of turning negative in the cast; 20 stays 20.
std::int64_t clampToInt(std::size_t value) {
    constexpr auto most = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(value, most));
}

std::vector<SqlValue> filterValues(const Filter& filter) {
    return {filter.brand, filter.category};
}

// A transaction that takes writers one at a time and is rolled back unless committed.
class WriteTransaction {
  public:
    explicit WriteTransaction(SqlConnection& connection) : connection_(connection) {
        connection_.beginExclusive();
    }
    // Runs on early returns and on exceptions alike. A destructor is noexcept by default, so an
    // exception escaping from the ROLLBACK would end the process; that is why it is caught here.
    ~WriteTransaction() {
        if (open_) try {
                connection_.execute("ROLLBACK");
            } catch (const std::exception&) {
                // The connection is gone: the database drops what it did not commit.
            }
    }
    void commit() {
        connection_.execute("COMMIT");
        // Cleared only once COMMIT has returned: if that throws, open_ is still true and the
        // destructor rolls back.
        open_ = false;
    }

  private:
    SqlConnection& connection_;
    bool open_ = true;
};

// Must run inside a WriteTransaction, because it empties the four tables before filling them and a
// failure half-way has to bring the old rows back. Clearing first also frees the positions and
// ids, which would otherwise collide with the new rows.
void insertAll(SqlConnection& db, const Catalogue& catalogue) {
    for (const char* table : {"clear_images", "clear_products", "clear_categories", "clear_brands"})
        db.run(table, {});
    // Positions count from 0 in the order the catalogue lists its entries, and the category and
    // product queries sort by them, so loop order becomes answer order. The count restarts for the
    // next table, as each has its own position key.
    std::int64_t position = 0;
    for (const auto& brand : catalogue.brands())
        db.run("add_brand", {position++, brand.id, brand.name});
    position = 0;
    for (const auto& category : catalogue.allCategories())
        db.run("add_category", {position++, category.id, category.name});
    position = 0;
    for (const auto& p : catalogue.allProducts()) {
        db.run("add_product",
               {position++, p.id, p.brand, p.category, p.title, p.subtitle, p.description, p.link, p.image});
        // Restarts for each product because the key is the pair of product and position: product 7
        // with two images is stored as (7, 0) and (7, 1).
        std::int64_t index = 0;
        for (const auto& image : p.images)
            db.run("add_image", {p.id, index++, image});
    }
}

} // namespace

CatalogueStore::CatalogueStore(SqlPool::Factory connect, std::size_t poolSize, std::chrono::milliseconds waitLimit)
    : pool_(
          [connect] {
              auto connection = connect();
              // Several processes may start on one database at once: one makes the schema, the rest wait.
              WriteTransaction transaction(*connection);
              connection->execute(schema);
              transaction.commit();
              return connection;
          },
          prepareAll, poolSize, waitLimit) {
    summary(); // connects now, so that a database that can't be used stops the start
}

// Lists the categories that have at least one product of the brand, or of any brand when `brand`
// is empty; a category without products is left out in both cases.
std::vector<Category> CatalogueStore::categories(std::string_view brand) {
    return pool_.with([&](SqlConnection& db) {
        std::vector<Category> result;
        for (auto& row : db.run("categories", {std::string(brand)}))
            result.push_back({std::move(row[0]), std::move(row[1])});
        return result;
    });
}

std::vector<std::int64_t> CatalogueStore::productIds(const Filter& filter) {
    return pool_.with([&](SqlConnection& db) {
        std::vector<std::int64_t> ids;
        for (const auto& row : db.run("product_ids", filterValues(filter)))
            ids.push_back(toInt(row[0]));
        return ids;
    });
}

std::size_t CatalogueStore::productCount(const Filter& filter) {
    return pool_.with([&](SqlConnection& db) {
        auto rows = db.run("product_count", filterValues(filter));
        return static_cast<std::size_t>(toInt(rows.at(0).at(0)));
    });
}

std::vector<Product> CatalogueStore::products(const Filter& filter, const Page& page) {
    return pool_.with([&](SqlConnection& db) {
        auto values = filterValues(filter);
        // Limit and offset must follow the two filter values in this order, as $3 and $4. Without
        // a limit the largest 64-bit integer stands in, so one statement serves both cases: offset
        // 40 alone gives LIMIT 9223372036854775807 OFFSET 40.
        values.emplace_back(clampToInt(page.limit.value_or(std::numeric_limits<std::size_t>::max())));
        values.emplace_back(clampToInt(page.offset));
        std::vector<Product> result;
        for (auto& row : db.run("products", values)) {
            Product product;
            product.id = toInt(row[0]);
            product.title = std::move(row[1]);
            product.subtitle = std::move(row[2]);
            product.image = std::move(row[3]);
            result.push_back(std::move(product));
        }
        return result;
    });
}

std::optional<Product> CatalogueStore::product(std::int64_t id) {
    return pool_.with([&](SqlConnection& db) -> std::optional<Product> {
        auto rows = db.run("product", {id});
        if (rows.empty()) return std::nullopt;
        auto& row = rows[0];
        // The fields are filled by position, so the SELECT's column order and Product's field
        // order have to stay in step. The images start empty and come from the second query.
        Product product{toInt(row[0]),       std::move(row[1]), std::move(row[2]), std::move(row[3]),
                        std::move(row[4]),   std::move(row[5]), std::move(row[6]), std::move(row[7]),
                        {}};
        for (auto& image : db.run("product_images", {id}))
            product.images.push_back(std::move(image[0]));
        return product;
    });
}

std::vector<std::pair<std::int64_t, std::string>> CatalogueStore::pictures() {
    return pool_.with([&](SqlConnection& db) {
        std::vector<std::pair<std::int64_t, std::string>> result;
        // UNION ALL keeps duplicates and there is no ORDER BY, so a picture that is both a
        // product's main image and in its list comes twice, and callers can't count on an order.
        for (auto& row : db.run("pictures", {}))
            result.emplace_back(toInt(row[0]), std::move(row[1]));
        return result;
    });
}

StoreSummary CatalogueStore::summary() {
    return pool_.with([&](SqlConnection& db) {
        auto counts = db.run("counts", {}).at(0);
        auto digest = db.run("meta", {std::string(digestKey)});
        return StoreSummary{static_cast<std::size_t>(toInt(counts[0])), static_cast<std::size_t>(toInt(counts[1])),
                            static_cast<std::size_t>(toInt(counts[2])), digest.empty() ? "" : digest[0][0]};
    });
}

bool CatalogueStore::replace(const Catalogue& catalogue, const std::string& digest) {
    return pool_.with([&](SqlConnection& db) {
        // Opened before the digest is read, so that two processes importing the same file can't
        // both act on the old digest: the second waits, then finds the first one's digest and
        // returns false.
        WriteTransaction transaction(db);
        auto held = db.run("meta", {std::string(digestKey)});
        // Leaving without commit() makes the destructor roll back, which just gives up the
        // writer's turn, as nothing was written yet.
        if (!held.empty() && held[0][0] == digest) return false;
        insertAll(db, catalogue);
        db.run("set_meta", {std::string(digestKey), digest});
        transaction.commit();
        return true;
    });
}

} // namespace backend
