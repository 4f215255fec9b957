/*
 * Opens the catalogue's database that the settings choose and brings catalogue.json into it. Each
 * store gets a function that opens one connection, and that function holds copies of its settings,
 * so it doesn't depend on the config object staying alive. The import works alike on either kind
 * of database: the file is read, parsed and checked in full before the store is asked to replace
 * anything.
 */
#include "server/catalogue_database.h"

#include "server/digest.h"
#include "server/path_guard.h"
#include "server/postgres_connection.h"
#include "server/sqlite_connection.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <unistd.h>

namespace backend {
namespace {

// Making a file in a folder takes both write and search permission. A folder that doesn't exist
// counts as not writable too.
bool folderWritable(const std::filesystem::path& folder) {
    return access(folder.c_str(), W_OK | X_OK) == 0;
}

// The process id and a counter, as in "vestro-catalogue-4242-0", give each store in a process its
// own in-memory database.
std::string memoryName() {
    static std::atomic<int> count{0};
    return "vestro-catalogue-" + std::to_string(getpid()) + "-" + std::to_string(count++);
}

std::unique_ptr<CatalogueStore> openSqliteStore(const ServerConfig& config, std::vector<std::string>& notes) {
    const auto& db = config.database;
    if (db.file.empty() && !folderWritable(config.dataDir)) {
        // Connections to one shared in-memory database; the store keeps one open so it lives as long.
        std::string name = memoryName();
        auto keeper = std::shared_ptr<SqlConnection>(openSqliteInMemory(name, db.timeout));
        notes.push_back("catalogue database: " + config.dataDir.string() +
                        " can't be written, so the catalogue is kept in memory for this run "
                        "(set database_file to keep it)");
        // The lambda never uses keeper, but must hold it: an in-memory SQLite database vanishes
        // when its last connection closes.
        return std::make_unique<CatalogueStore>(
            [name, keeper, timeout = db.timeout] { return openSqliteInMemory(name, timeout); }, db.poolSize,
            db.timeout);
    }
    auto file = sqliteFileFor(config);
    notes.push_back("catalogue database: SQLite " + file.string());
    return std::make_unique<CatalogueStore>([file, timeout = db.timeout] { return openSqlite(file, timeout); },
                                            db.poolSize, db.timeout);
}

} // namespace

std::filesystem::path sqliteFileFor(const ServerConfig& config) {
    return config.database.file.empty() ? config.dataDir / "catalogue.sqlite" : config.database.file;
}

std::unique_ptr<CatalogueStore> openCatalogueStore(const ServerConfig& config, std::vector<std::string>& notes) {
    const auto& db = config.database;
    if (db.kind == DatabaseConfig::Kind::Sqlite) return openSqliteStore(config, notes);
    // The connection text may carry a password: it is never logged.
    notes.push_back("catalogue database: PostgreSQL");
    return std::make_unique<CatalogueStore>(
        [connection = db.connection, timeout = db.timeout] { return openPostgres(connection, timeout); },
        db.poolSize, db.timeout);
}

bool importCatalogueFile(CatalogueStore& store, const std::filesystem::path& file) {
    auto bytes = readWholeFile(file);
    if (!bytes) throw CatalogueError(file.string() + ": cannot open the catalogue file");
    auto parsed = nlohmann::json::parse(*bytes, nullptr, false);
    if (parsed.is_discarded()) throw CatalogueError(file.string() + ": not valid JSON");
    Catalogue catalogue = Catalogue::fromJson(parsed, file.string());
    // The digest covers the same bytes that were parsed, so the two agree even if the file changes
    // meanwhile. A change in spacing alone gives another digest.
    return store.replace(catalogue, toHex(sha256(*bytes)));
}

void importOnStart(CatalogueStore& store, const ServerConfig& config, std::vector<std::string>& notes) {
    auto file = config.dataDir / "catalogue.json";
    if (std::filesystem::exists(file)) {
        // A file that is present but broken throws here, with no fall back to what the database
        // holds.
        if (importCatalogueFile(store, file)) notes.push_back("catalogue: imported " + file.string());
        return;
    }
    // An empty digest is taken as the sign that no catalogue was ever imported.
    if (store.summary().digest.empty())
        throw CatalogueError(file.string() + ": cannot open the catalogue file, and the database holds no "
                                             "catalogue yet");
    notes.push_back("catalogue: no " + file.string() + "; serving what the database holds");
}

} // namespace backend
