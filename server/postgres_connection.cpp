/*
 * Drives libpq's non-blocking calls so that connecting and waiting for answers end at a deadline.
 * The constructor polls the handshake to its end and sets the server's own statement limit. After
 * that each statement is sent by execute, prepare or run and its results are read by collect,
 * while errors go through fail, which chooses between SqlUnavailable and SqlError. The broken_
 * flag records that the connection can't be used again, and healthy reports it.
 */
#include "server/postgres_connection.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>
#include <memory>

namespace backend {
namespace {

using Clock = std::chrono::steady_clock;

constexpr Oid int8Oid = 20;
constexpr Oid textOid = 25;

struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// SQLSTATE classes that say "try again later": connection trouble, the server shutting down or out of
// resources, a statement cancelled by its time limit.
bool transient(const char* state) {
    // Errors that libpq raises itself carry no SQLSTATE and count as temporary.
    if (!state) return true;
    std::string code(state);
    return code.rfind("08", 0) == 0 || code.rfind("53", 0) == 0 || code.rfind("57", 0) == 0 ||
           code == "40001" || code == "40P01";
}

// Waits until the socket is ready for `events` or the deadline passes; false on the deadline.
bool waitFor(int socket, short events, Clock::time_point deadline) {
    for (;;) {
        // The time left is worked out anew each round, so interrupted polls don't lengthen the
        // wait. Less than a whole millisecond rounds down to zero and counts as expired.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd fd{socket, events, 0};
        int ready = poll(&fd, 1, static_cast<int>(left));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
}

class PostgresConnection : public SqlConnection {
  public:
    PostgresConnection(const std::string& connection, std::chrono::milliseconds timeout) : timeout_(timeout) {
        const char* keys[] = {"dbname", "application_name", nullptr};
        const char* values[] = {connection.c_str(), "vestro-backend", nullptr};
        // The final 1 makes libpq expand the dbname value as a full connection string. Later
        // entries win over earlier ones, so application_name here overrides one given in that
        // string.
        conn_ = PQconnectStartParams(keys, values, 1);
        if (!conn_) throw SqlUnavailable("database: out of memory");
        auto deadline = Clock::now() + timeout_;
        // libpq asks callers to behave as if the last poll had said "writing" before the first
        // PQconnectPoll, hence the starting state.
        for (PostgresPollingStatusType state = PGRES_POLLING_WRITING;;) {
            if (PQstatus(conn_) == CONNECTION_BAD) break;
            if (state == PGRES_POLLING_OK) break;
            if (state == PGRES_POLLING_FAILED) break;
            short events = state == PGRES_POLLING_READING ? POLLIN : POLLOUT;
            // The socket is asked for in every round because libpq may switch to another one while
            // connecting, for example when it tries the next address.
            if (!waitFor(PQsocket(conn_), events, deadline)) {
                // A constructor that throws never gets its destructor run, so each failing path in
                // here has to close the connection by hand.
                PQfinish(conn_);
                throw SqlUnavailable("database: no connection within " + std::to_string(timeout_.count()) +
                                     " ms");
            }
            state = PQconnectPoll(conn_);
        }
        if (PQstatus(conn_) != CONNECTION_OK) {
            std::string message = PQerrorMessage(conn_);
            PQfinish(conn_);
            throw SqlUnavailable("database: cannot connect: " + trimmed(message));
        }
        // "relation already exists, skipping" and the like are not worth a line each start.
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
        try {
            // The server cancels a statement after timeout_, while collect waits 500 ms longer.
            // With 2000 ms the cancel error normally arrives before the client gives up at 2500
            // ms, and the connection stays usable.
            execute("SET statement_timeout = " + std::to_string(timeout_.count()));
        } catch (...) {
            PQfinish(conn_);
            throw;
        }
    }

    ~PostgresConnection() override { PQfinish(conn_); }

    // Uses the simple query protocol, which takes several statements separated by semicolons in
    // one script. Rows they return are dropped.
    void execute(const std::string& script) override {
        if (!PQsendQuery(conn_, script.c_str())) fail(nullptr);
        collect(nullptr);
    }

    void prepare(const std::string& name, const std::string& sql, std::vector<SqlType> types) override {
        std::vector<Oid> oids;
        // Parameter types are declared in the order of the placeholders, so the server doesn't
        // have to infer them; whatever is not Integer is sent as text.
        for (SqlType type : types)
            oids.push_back(type == SqlType::Integer ? int8Oid : textOid);
        if (!PQsendPrepare(conn_, name.c_str(), sql.c_str(), static_cast<int>(oids.size()), oids.data()))
            fail(nullptr);
        collect(nullptr);
    }

    std::vector<SqlRow> run(const std::string& name, const std::vector<SqlValue>& values) override {
        std::vector<std::string> texts;
        for (const auto& value : values)
            texts.push_back(std::holds_alternative<std::int64_t>(value)
                                ? std::to_string(std::get<std::int64_t>(value))
                                : std::get<std::string>(value));
        // Pointers are taken only once texts is complete: growing that vector moves its strings
        // and would leave earlier pointers dangling. Both vectors must outlive the send call.
        std::vector<const char*> pointers;
        std::vector<int> lengths;
        for (const auto& text : texts) {
            pointers.push_back(text.c_str());
            lengths.push_back(static_cast<int>(text.size()));
        }
        if (!PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(texts.size()), pointers.data(),
                                 lengths.data(), nullptr, 0))
            fail(nullptr);
        std::vector<SqlRow> rows;
        collect(&rows);
        return rows;
    }

    // Leaves the transaction open for the caller to end. Waiting for the lock counts against
    // statement_timeout; if that strikes, BEGIN has already taken effect and a rollback is still
    // needed.
    void beginExclusive() override {
        // Writers queue on one advisory lock that the transaction's end lets go.
        execute("BEGIN; SELECT pg_advisory_xact_lock(7361202)");
    }

    // PQstatus alone is not enough: after a timeout in collect it can still say OK although an
    // answer is outstanding, which is what broken_ remembers.
    bool healthy() const override { return !broken_ && PQstatus(conn_) == CONNECTION_OK; }

  private:
    static std::string trimmed(std::string text) {
        while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
            text.pop_back();
        return text;
    }

    // Reads every result of the statement sent, within the time limit; the first error wins.
    void collect(std::vector<SqlRow>* rows) {
        auto deadline = Clock::now() + timeout_ + std::chrono::milliseconds(500);
        Result error;
        for (;;) {
            // PQgetResult would block without limit while an answer is incomplete, so input is fed
            // in under the deadline until libpq is no longer busy.
            while (PQisBusy(conn_)) {
                if (!waitFor(PQsocket(conn_), POLLIN, deadline)) {
                    // The late answer may still arrive and would be taken for that of the next
                    // statement, so the connection is given up.
                    broken_ = true;
                    throw SqlUnavailable("database: no answer within " + std::to_string(timeout_.count()) +
                                         " ms");
                }
                if (!PQconsumeInput(conn_)) fail(nullptr);
            }
            Result result(PQgetResult(conn_));
            // Null marks the end of the command. libpq accepts no new command before it has been
            // read, so an error is kept until after the loop instead of being thrown at once.
            if (!result) break;
            auto status = PQresultStatus(result.get());
            if (status == PGRES_TUPLES_OK && rows) {
                int columns = PQnfields(result.get());
                for (int r = 0; r < PQntuples(result.get()); ++r) {
                    SqlRow row;
                    // A NULL column becomes an empty string, because libpq returns an empty value
                    // of length 0 for it.
                    for (int c = 0; c < columns; ++c)
                        row.emplace_back(PQgetvalue(result.get(), r, c),
                                         static_cast<std::size_t>(PQgetlength(result.get(), r, c)));
                    rows->push_back(std::move(row));
                }
            } else if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK && !error) {
                error = std::move(result);
            }
        }
        if (error) fail(error.get());
    }

    // Sorts an error by whether a retry can help: 57014, a cancelled statement, gives
    // SqlUnavailable, while 23505, a duplicate key, gives SqlError. Without a result there is no
    // SQLSTATE, so fail(nullptr) always throws SqlUnavailable.
    [[noreturn]] void fail(const PGresult* result) {
        std::string message = trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        if (PQstatus(conn_) != CONNECTION_OK || transient(state)) {
            if (PQstatus(conn_) != CONNECTION_OK) broken_ = true;
            throw SqlUnavailable("database: " + message);
        }
        throw SqlError("database: " + message);
    }

    PGconn* conn_ = nullptr;
    std::chrono::milliseconds timeout_;
    bool broken_ = false;
};

} // namespace

std::unique_ptr<SqlConnection> openPostgres(const std::string& connection, std::chrono::milliseconds timeout) {
    return std::make_unique<PostgresConnection>(connection, timeout);
}

} // namespace backend
