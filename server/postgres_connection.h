#pragma once
// A connection to a PostgreSQL server through libpq.

#include "server/sql.h"

#include <chrono>
#include <memory>
#include <string>

namespace backend {

/// Connects with libpq's connection text ("host=... port=... dbname=... user=..."). Connecting and every
/// statement are bounded by `timeout`: past it the connection is given up and SqlUnavailable thrown,
/// so a database that hangs or vanished mid-answer never holds a request longer.
std::unique_ptr<SqlConnection> openPostgres(const std::string& connection, std::chrono::milliseconds timeout);

} // namespace backend
