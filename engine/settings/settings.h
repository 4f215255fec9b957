#pragma once
// Settings: static calls on the current SettingsStore, for app code that reads and writes stored
// settings without holding the store ("Settings::getString("version")").
//
// The runtime opens the store and makes it current. With no current store, getters give their
// defaults, has is false and every write is refused with a log line naming the key.

#include <string>
#include <string_view>

namespace engine {

class Settings {
  public:
    static void setString(std::string_view key, std::string_view value);
    static void setInt(std::string_view key, int value);
    static void setFloat(std::string_view key, float value);
    /// The text under key, or fallback (absent key, another kind, or no current store).
    static std::string getString(std::string_view key, std::string_view fallback = "");
    /// The integer under key, or fallback (absent key, another kind, or no current store).
    static int getInt(std::string_view key, int fallback = 0);
    /// The float under key, or fallback (absent key, another kind, or no current store).
    static float getFloat(std::string_view key, float fallback = 0.0f);
    static bool has(std::string_view key);
    static void remove(std::string_view key);
    static void removeAll();
};

} // namespace engine
