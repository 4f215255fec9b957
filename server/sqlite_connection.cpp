/*
 * Implements SqlConnection on SQLite, for a database file or a named one in memory. The
 * constructor opens the database, sets how long to wait for locks and switches a file to a
 * write-ahead log; afterwards statements are prepared under a name and run by that name. Error
 * codes from those later calls go through fail(), which decides whether the caller sees a lasting
 * or a passing failure. SQLite's own connection mutex is turned off, so threads must not use one
 * connection at the same time.
 */
#include "server/sqlite_connection.h"

#include <sqlite3.h>

#include <map>

namespace backend {
namespace {

class SqliteConnection : public SqlConnection {
  public:
    SqliteConnection(const std::string& file, int extraFlags, std::chrono::milliseconds busyLimit) {
        int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX | extraFlags;
        int rc = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
        if (rc != SQLITE_OK) {
            // SQLite normally returns a handle even when opening fails, and the handle holds the
            // message; it is null only when there was no memory for it. It must be closed here, as
            // the destructor doesn't run when the constructor throws.
            std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw SqlUnavailable("cannot open the database " + file + ": " + message);
        }
        sqlite3_busy_timeout(db_, static_cast<int>(busyLimit.count()));
        sqlite3_extended_result_codes(db_, 1);
        // SQLITE_OPEN_URI marks the in-memory database, which can't use a write-ahead log:
        // useWriteAheadLog would see another mode and throw.
        if (!(extraFlags & SQLITE_OPEN_URI)) useWriteAheadLog(file);
    }

    ~SqliteConnection() override {
        // Statements go first, because sqlite3_close refuses to close a connection that still has
        // some.
        for (auto& [name, statement] : statements_)
            sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    void execute(const std::string& script) override {
        char* error = nullptr;
        int rc = sqlite3_exec(db_, script.c_str(), nullptr, nullptr, &error);
        std::string message = error ? error : "";
        sqlite3_free(error);
        if (rc != SQLITE_OK) fail(rc, message);
    }

    // The types are ignored because SQLite takes the type of a value from the call that binds it.
    void prepare(const std::string& name, const std::string& sql, std::vector<SqlType>) override {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &statement, nullptr);
        if (rc != SQLITE_OK) fail(rc, sqlite3_errmsg(db_));
        statements_[name] = statement;
    }

    std::vector<SqlRow> run(const std::string& name, const std::vector<SqlValue>& values) override {
        auto it = statements_.find(name);
        if (it == statements_.end()) throw SqlError("no prepared statement \"" + name + "\"");
        sqlite3_stmt* statement = it->second;
        Reset reset{statement};
        for (std::size_t i = 0; i < values.size(); ++i) {
            // "$1" ... name the values; SQLite numbers parameters by first appearance, so look them up.
            int index = sqlite3_bind_parameter_index(statement, ("$" + std::to_string(i + 1)).c_str());
            if (index == 0) throw SqlError(name + ": no parameter $" + std::to_string(i + 1));
            // SQLITE_STATIC tells SQLite to keep the pointer without copying the text. That works
            // because `values` outlives `reset`, which clears the bindings on the way out.
            int rc = std::holds_alternative<std::int64_t>(values[i])
                         ? sqlite3_bind_int64(statement, index, std::get<std::int64_t>(values[i]))
                         : sqlite3_bind_text(statement, index, std::get<std::string>(values[i]).data(),
                                             static_cast<int>(std::get<std::string>(values[i]).size()),
                                             SQLITE_STATIC);
            if (rc != SQLITE_OK) fail(rc, sqlite3_errmsg(db_));
        }
        std::vector<SqlRow> rows;
        for (;;) {
            int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(rc, sqlite3_errmsg(db_));
            SqlRow row;
            int columns = sqlite3_column_count(statement);
            for (int c = 0; c < columns; ++c) {
                // The text must be fetched before its length: the first call may convert the
                // value, and the byte count has to be that of the converted form. NULL becomes an
                // empty string, so callers can't tell the two apart.
                auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                row.emplace_back(text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, c)))
                                      : std::string());
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // IMMEDIATE takes the write lock at the start. After a plain BEGIN, a transaction that has
    // already read may fail as busy at its first write, without waiting.
    void beginExclusive() override { execute("BEGIN IMMEDIATE"); }

    // The pool therefore drops such a connection only when the work throws SqlUnavailable.
    bool healthy() const override { return true; }

  private:
    // Several processes share one file: with a write-ahead log, readers go on reading the last
    // catalogue while an import writes the next one, and a writer waits (the busy timeout) instead of
    // failing while another commits. The mode is kept in the file, so the first opener sets it for all.
    void useWriteAheadLog(const std::string& file) {
        std::string mode;
        char* error = nullptr;
        int rc = sqlite3_exec(
            db_, "PRAGMA journal_mode=WAL",
            [](void* out, int, char** values, char**) {
                *static_cast<std::string*>(out) = values[0] ? values[0] : "";
                return 0;
            },
            &mode, &error);
        std::string message = error ? error : "";
        sqlite3_free(error);
        if (rc != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
            throw SqlUnavailable("cannot use a write-ahead log for " + file + ": " +
                                 (message.empty() ? sqlite3_errstr(rc) : message));
        }
        // SQLite reports no error when it can't change the mode; it answers with the mode still in
        // force, so the answer itself must be compared.
        if (mode != "wal") {
            sqlite3_close(db_);
            db_ = nullptr;
            throw SqlUnavailable("cannot use a write-ahead log for " + file + " (journal mode \"" + mode + "\")");
        }
        execute("PRAGMA synchronous=NORMAL"); // a commit survives a crash; only a power loss may undo the last one
    }

    // Runs on every way out of run(), exceptions included. A statement left halfway would keep its
    // read transaction open and refuse new bindings.
    struct Reset {
        sqlite3_stmt* statement;
        ~Reset() {
            sqlite3_reset(statement);
            sqlite3_clear_bindings(statement);
        }
    };

    [[noreturn]] void fail(int rc, const std::string& message) {
        // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
        // 517 & 0xff is 5, SQLITE_BUSY.
        int primary = rc & 0xff;
        std::string text = message.empty() ? sqlite3_errstr(rc) : message;
        if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_CANTOPEN ||
            primary == SQLITE_IOERR)
            throw SqlUnavailable("database: " + text);
        throw SqlError("database: " + text);
    }

    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*> statements_;
};

} // namespace

std::unique_ptr<SqlConnection> openSqlite(const std::filesystem::path& file, std::chrono::milliseconds busyLimit) {
    return std::make_unique<SqliteConnection>(file.string(), 0, busyLimit);
}

std::unique_ptr<SqlConnection> openSqliteInMemory(const std::string& name, std::chrono::milliseconds busyLimit) {
    // Without cache=shared, each connection would get a separate empty database despite the common
    // name.
    return std::make_unique<SqliteConnection>("file:" + name + "?mode=memory&cache=shared", SQLITE_OPEN_URI,
                                              busyLimit);
}

} // namespace backend
