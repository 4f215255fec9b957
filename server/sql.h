#pragma once
// The little the catalogue needs from a SQL database: named prepared statements run with bound values,
// answers as texts. SQLite and PostgreSQL each implement it, so both run the same statements.

#include "server/unavailable.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace backend {

/// A statement failed for a reason a retry will not mend (bad schema, constraint).
class SqlError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// The database can't be reached or did not answer in time; worth retrying later.
class SqlUnavailable : public Unavailable {
  public:
    using Unavailable::Unavailable;
};

using SqlValue = std::variant<std::int64_t, std::string>;
using SqlRow = std::vector<std::string>; ///< every column as its text form

enum class SqlType { Integer, Text };

class SqlConnection {
  public:
    virtual ~SqlConnection() = default;

    /// Runs statements without bound values (schema, transactions).
    virtual void execute(const std::string& script) = 0;

    /// Prepares a statement once per connection; values are written $1, $2, ... in order.
    virtual void prepare(const std::string& name, const std::string& sql, std::vector<SqlType> types) = 0;

    /// Runs a prepared statement with these values; every row of its answer.
    virtual std::vector<SqlRow> run(const std::string& name, const std::vector<SqlValue>& values) = 0;

    /// Starts a transaction that writers take one at a time (readers go on meanwhile).
    virtual void beginExclusive() = 0;

    /// False once the connection is known to be broken; the pool then drops it.
    virtual bool healthy() const = 0;
};

/// Connections made on demand up to a bound and reused; one that failed as unavailable is dropped, so
/// the next request connects again and a database that came back is used again.
class SqlPool {
  public:
    using Factory = std::function<std::unique_ptr<SqlConnection>()>;

    /// `setUp` runs once on each new connection (preparing its statements).
    SqlPool(Factory connect, std::function<void(SqlConnection&)> setUp, std::size_t size,
            std::chrono::milliseconds waitLimit);
    ~SqlPool();

    /// Runs `work` on a connection; throws SqlUnavailable when none is free within the wait limit
    /// or the database can't be reached.
    template <typename Work> auto with(Work&& work) {
        Lease lease(*this);
        try {
            return work(*lease.connection);
        } catch (const SqlUnavailable&) {
            lease.broken = true;
            throw;
        }
    }

  private:
    struct Lease {
        explicit Lease(SqlPool& pool);
        ~Lease();
        SqlPool& pool;
        std::unique_ptr<SqlConnection> connection;
        bool broken = false;
    };

    std::unique_ptr<SqlConnection> take();
    void give(std::unique_ptr<SqlConnection> connection, bool broken);

    Factory connect_;
    std::function<void(SqlConnection&)> setUp_;
    const std::size_t size_;
    const std::chrono::milliseconds waitLimit_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
    std::size_t open_ = 0; ///< connections idle or lent out
};

} // namespace backend
