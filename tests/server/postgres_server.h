#pragma once
// A PostgreSQL server of its own for a test: made by initdb in a temporary folder, listening on loopback
// on a free port, stopped and removed at the end. As root it runs as the "postgres" user, which
// Debian's package makes (initdb refuses root).

#include "tests/support/backend_process.h"

#include <string>

namespace backend::test {

class PostgresServer {
  public:
    /// Makes and starts the server; when that is impossible here, skipReason() says why.
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    const std::string& skipReason() const { return skipReason_; }

    /// libpq's connection text for a database of this server.
    std::string connection(const std::string& database = "postgres") const;

    /// A fresh empty database; its name.
    std::string createDatabase();

    bool stop();
    bool start();

  private:
    bool run(std::vector<std::string> command);

    TempDir folder_;
    std::string binaries_;
    int port_ = 0;
    bool running_ = false;
    int databases_ = 0;
    std::string skipReason_;
};

} // namespace backend::test
