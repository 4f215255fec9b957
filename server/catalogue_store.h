#pragma once
// The catalogue kept in a SQL database (SQLite or PostgreSQL, the same schema and statements), and
// answered from there for every request: a back-end process holds none of it, so replicas agree.

#include "server/catalogue.h"
#include "server/sql.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

struct StoreSummary {
    std::size_t brands = 0;
    std::size_t categories = 0;
    std::size_t products = 0;
    std::string digest; ///< of the catalogue file last imported, "" when none was
};

class CatalogueStore {
  public:
    /// Makes the schema when missing (through one connection, in a writer's transaction), then keeps
    /// up to `poolSize` connections. Throws SqlUnavailable or SqlError.
    CatalogueStore(SqlPool::Factory connect, std::size_t poolSize, std::chrono::milliseconds waitLimit);

    // The queries behind the catalogue's answers, as Catalogue's functions of the same names define them.
    // Each throws SqlUnavailable when the database can't answer in time.
    std::vector<Category> categories(std::string_view brand);
    std::vector<std::int64_t> productIds(const Filter& filter);
    std::size_t productCount(const Filter& filter);
    std::vector<Product> products(const Filter& filter, const Page& page); ///< id, title, subtitle, image
    std::optional<Product> product(std::int64_t id);

    /// Every picture a product names, with the product's id.
    std::vector<std::pair<std::int64_t, std::string>> pictures();

    StoreSummary summary();

    /// Replaces the whole catalogue in one transaction, unless the store already holds the one with this
    /// digest; true when it replaced it. A failure leaves the previous catalogue as it was.
    bool replace(const Catalogue& catalogue, const std::string& digest);

  private:
    SqlPool pool_;
};

} // namespace backend
