/*
 * Lends out database connections up to a fixed number. A Lease takes one when constructed and
 * gives it back when destroyed, even if the work throws. `idle_` and `open_` change only under
 * `mutex_`, and each freed slot or returned connection wakes one waiter.
 */
#include "server/sql.h"

namespace backend {

SqlPool::SqlPool(Factory connect, std::function<void(SqlConnection&)> setUp, std::size_t size,
                 std::chrono::milliseconds waitLimit)
    : connect_(std::move(connect)), setUp_(std::move(setUp)), size_(size ? size : 1), waitLimit_(waitLimit) {}

SqlPool::~SqlPool() = default;

SqlPool::Lease::Lease(SqlPool& owner) : pool(owner), connection(owner.take()) {}

SqlPool::Lease::~Lease() {
    bool drop = broken || !connection->healthy();
    pool.give(std::move(connection), drop);
}

std::unique_ptr<SqlConnection> SqlPool::take() {
    {
        std::unique_lock lock(mutex_);
        bool ready = returned_.wait_for(lock, waitLimit_, [&] { return !idle_.empty() || open_ < size_; });
        if (!ready) throw SqlUnavailable("every database connection is busy");
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
        // The slot is claimed before connecting, so that threads can't together exceed `size_`
        // while the lock is released. The handler below returns it when connecting or `setUp_`
        // fails.
        ++open_;
    }
    // Connecting happens outside the lock: a database that is slow to answer must not hold up
    // requests that could use an idle connection.
    try {
        auto connection = connect_();
        setUp_(*connection);
        return connection;
    } catch (...) {
        std::lock_guard lock(mutex_);
        --open_;
        returned_.notify_one();
        throw;
    }
}

void SqlPool::give(std::unique_ptr<SqlConnection> connection, bool broken) {
    std::lock_guard lock(mutex_);
    if (broken)
        --open_;
    else
        idle_.push_back(std::move(connection));
    returned_.notify_one();
}

} // namespace backend
