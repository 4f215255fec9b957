/*
 * Keeps the settings in a map in memory and mirrors changes into an SQLite table. Opening reads
 * the table into the map once; from then on the getters look only at the map, while setters and
 * removals change the database first and the map second. The database handle doubles as the mode
 * flag: a failed open, read or write closes it and leaves it null, and the same calls carry on
 * with the map alone.
 */
#include "engine/settings/settings_store.h"

#include "engine/core/log.h"

#include <sqlite3.h>

#include <filesystem>
#include <limits>

namespace engine {
namespace {

// Borrowed, not owned: setCurrent just stores the pointer, and the destructor clears it when the
// current store goes away.
SettingsStore* currentStore = nullptr;

// The kind column keeps the kind a value was set with, so that 3 set as a float stays a float
// whatever SQLite makes of it on disk.
constexpr const char* schemaSql = "CREATE TABLE IF NOT EXISTS settings("
                                  "key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value)";
// exec binds by these positions: ?1 key, ?2 kind, ?3 value. For an existing key, kind and value
// are replaced together, so a row cannot keep the kind of its former value.
constexpr const char* upsertSql =
    "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* deleteSql = "DELETE FROM settings WHERE key = ?1";
constexpr const char* deleteAllSql = "DELETE FROM settings";

// The cases follow the order of the variant's alternatives, and loadAll compares against the same
// three words. Changing a word would turn rows already on disk into rows of unknown kind.
const char* kindName(const std::variant<std::string, int, float>& v) {
    switch (v.index()) {
    case 0:
        return "string";
    case 1:
        return "int";
    default:
        return "float";
    }
}

} // namespace

SettingsStore::SettingsStore(const std::string& path) : path_(path) {
    open();
}

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() {
    if (currentStore == this) currentStore = nullptr;
    if (db_) sqlite3_close_v2(db_);
}

SettingsStore* SettingsStore::current() {
    return currentStore;
}

void SettingsStore::setCurrent(SettingsStore* store) {
    currentStore = store;
}

void SettingsStore::open() {
    if (path_.empty()) {
        // SQLite would take "" as a private temporary database and lose it on close, silently.
        Log::write("Stored settings: no database path given; settings are kept in memory only");
        return;
    }
    std::error_code ec;
    // A bare file name has an empty parent path, so there is no folder to create.
    auto folder = std::filesystem::path(path_).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec); // sqlite reports the real failure

    // SQLite usually hands back a handle even when opening fails; the fallback asks it for the
    // error text and then closes it.
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        fallBackToMemory("cannot open the database");
        return;
    }
    // A statement that meets another connection's lock waits up to 2000 ms before it fails.
    // Without the wait, a brief lock would be enough to drop the store to memory.
    sqlite3_busy_timeout(db_, 2000);
    // WAL with synchronous=NORMAL: a commit is in the log before the call returns, which is all a
    // killed process needs; only a power loss could take back the last commits.
    for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=NORMAL", schemaSql}) {
        // SQLite reads the file only when a statement needs it, so a file that is not a database
        // usually shows up here and not at the open above.
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            fallBackToMemory("cannot use the database");
            return;
        }
    }
    loadAll();
}

void SettingsStore::loadAll() {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM settings", -1, &stmt, nullptr) != SQLITE_OK) {
        fallBackToMemory("cannot read the settings");
        return;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        auto text = [&](int col) {
            // The text is fetched before its byte count because fetching may convert the value and
            // change its length. A NULL column gives a null pointer, which becomes empty text.
            auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            return std::string(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(stmt, col)));
        };
        std::string key = text(0);
        std::string kind = text(1);
        if (kind == "string") {
            values_[key] = text(2);
        } else if (kind == "int") {
            // Read as 64 bits so that a number outside int's range is noticed and not cut down:
            // with a 32-bit int, 2147483648 is one too large, and its key stays absent from the
            // map.
            sqlite3_int64 v = sqlite3_column_int64(stmt, 2);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                values_[key] = static_cast<int>(v);
        } else if (kind == "float") {
            // A finite float was widened to double without loss when exec stored it, so narrowing
            // it here gives back the same value.
            values_[key] = static_cast<float>(sqlite3_column_double(stmt, 2));
        } else {
            // Only the map goes without this key; its row stays in the table until the key is set
            // again or removed.
            Log::write("Stored settings: ignoring key \"" + key + "\" of unknown kind \"" + kind + "\" in " +
                       path_);
        }
    }
    // The statement is released before a fallback closes the connection it belongs to. Rows read
    // before an error stay in the map.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) fallBackToMemory("cannot read the settings");
}

bool SettingsStore::exec(const char* sql, std::string_view key, const Value* value) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &stmt, nullptr) != SQLITE_OK) return false;
    // An empty view may carry a null pointer, which SQLite would bind as NULL instead of "".
    auto bindText = [&](int index, std::string_view text) {
        // SQLITE_STATIC makes no copy, so the text must outlive the statement. It does: the
        // statement is stepped and finalized before this method returns.
        sqlite3_bind_text(stmt, index, text.data() ? text.data() : "", static_cast<int>(text.size()),
                          SQLITE_STATIC);
    };
    // The delete-all statement has no parameters, a single delete takes the key, and the upsert
    // takes all three; a value may therefore be passed only with the upsert.
    if (sqlite3_bind_parameter_count(stmt) >= 1) bindText(1, key);
    if (value) {
        sqlite3_bind_text(stmt, 2, kindName(*value), -1, SQLITE_STATIC);
        if (auto* s = std::get_if<std::string>(value))
            bindText(3, *s);
        else if (auto* i = std::get_if<int>(value))
            sqlite3_bind_int(stmt, 3, *i);
        else
            sqlite3_bind_double(stmt, 3, static_cast<double>(std::get<float>(*value)));
    }
    // These statements return no rows, so success is SQLITE_DONE.
    int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

void SettingsStore::fallBackToMemory(std::string_view what) {
    // Copied before the close below, because the message belongs to the handle. A null handle
    // after a failed open means SQLite could not allocate one.
    std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
    Log::write("Stored settings: " + std::string(what) + " " + path_ + " (" + reason +
               "); settings are kept in memory only from now on");
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// The map takes the value whether or not the database write succeeded, so a getter called next
// sees what was just set. After a failed write the handle is null, and later calls skip the
// database.
void SettingsStore::put(std::string_view key, Value value) {
    if (db_ && !exec(upsertSql, key, &value))
        fallBackToMemory("cannot write \"" + std::string(key) + "\" to");
    auto it = values_.find(key);
    if (it != values_.end())
        it->second = std::move(value);
    else
        values_.emplace(std::string(key), std::move(value));
}

void SettingsStore::setString(std::string_view key, std::string_view value) {
    put(key, std::string(value));
}

void SettingsStore::setInt(std::string_view key, int value) {
    put(key, value);
}

void SettingsStore::setFloat(std::string_view key, float value) {
    put(key, value);
}

std::string SettingsStore::getString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(fallback);
    auto* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string(fallback);
}

int SettingsStore::getInt(std::string_view key, int fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    auto* v = std::get_if<int>(&it->second);
    return v ? *v : fallback;
}

float SettingsStore::getFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    auto* v = std::get_if<float>(&it->second);
    return v ? *v : fallback;
}

bool SettingsStore::has(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SettingsStore::remove(std::string_view key) {
    if (db_ && !exec(deleteSql, key, nullptr))
        fallBackToMemory("cannot remove \"" + std::string(key) + "\" from");
    auto it = values_.find(key);
    if (it != values_.end()) values_.erase(it);
}

void SettingsStore::removeAll() {
    // The empty key is not bound, as this statement has no parameters.
    if (db_ && !exec(deleteAllSql, {}, nullptr)) fallBackToMemory("cannot clear");
    values_.clear();
}

} // namespace engine
