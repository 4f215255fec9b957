#pragma once
// A connection to a SQLite database file (or ":memory:" for a private one).

#include "server/sql.h"

#include <chrono>
#include <filesystem>
#include <memory>

namespace backend {

/// Opens (creating when missing) the database; throws SqlUnavailable when the file can't be opened.
/// A writer holding the file makes others wait up to `busyLimit`, then fail as unavailable.
std::unique_ptr<SqlConnection> openSqlite(const std::filesystem::path& file, std::chrono::milliseconds busyLimit);

/// A database in memory that every connection opened with the same name shares while one is open.
std::unique_ptr<SqlConnection> openSqliteInMemory(const std::string& name, std::chrono::milliseconds busyLimit);

} // namespace backend
