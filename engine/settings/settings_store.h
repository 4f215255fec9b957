#pragma once
// SettingsStore: the app's stored settings, a small key-value store of strings, integers and floats
// kept in an SQLite database (WAL journal) in the persistent data folder.
//
// Every set is committed before it returns, so a process that is killed right after a set keeps
// the value. A key holds one kind of value at a time; setting it again with another kind replaces it.
// Reading a key with a getter of another kind gives that getter's default, as if the key were absent
// (a key stored as an integer and read with getString gives the default text, not "42").
//
// If the database cannot be opened, is not a database, or a write fails, the store logs one line
// naming the file and goes on in memory: values set from then on last until the process ends.
//
// Main thread only: the store does no locking of its own.

#include <map>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

namespace engine {

class SettingsStore {
  public:
    /// Opens the database at path (created if missing, with its folder); falls back to memory on failure.
    explicit SettingsStore(const std::string& path);
    /// A store kept in memory only (tests, tools).
    SettingsStore();
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    /// The database file, or "" for a memory-only store.
    const std::string& path() const { return path_; }
    /// True while values are written to the database file.
    bool isPersistent() const { return db_ != nullptr; }

    void setString(std::string_view key, std::string_view value);
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);

    /// The text stored under key, or fallback if the key is absent or holds another kind.
    std::string getString(std::string_view key, std::string_view fallback = "") const;
    /// The integer stored under key, or fallback if the key is absent or holds another kind.
    int getInt(std::string_view key, int fallback = 0) const;
    /// The float stored under key, or fallback if the key is absent or holds another kind.
    float getFloat(std::string_view key, float fallback = 0.0f) const;

    /// True if the key holds a value of any kind.
    bool has(std::string_view key) const;
    /// Removes the key (nothing happens if it is absent).
    void remove(std::string_view key);
    /// Removes every key.
    void removeAll();

    /// The store that the static Settings calls use, or nullptr.
    static SettingsStore* current();
    /// Makes store the current one (nullptr: none). A store that is destroyed stops being current.
    static void setCurrent(SettingsStore* store);

  private:
    using Value = std::variant<std::string, int, float>;

    void open();
    void loadAll();
    void put(std::string_view key, Value value);
    bool exec(const char* sql, std::string_view key, const Value* value);
    void fallBackToMemory(std::string_view what);

    std::string path_;
    sqlite3* db_ = nullptr;
    std::map<std::string, Value, std::less<>> values_;
};

} // namespace engine
