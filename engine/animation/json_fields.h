#pragma once
// Strict reading of one object of an animation file, used by the loaders only: typed fields,
// errors that say where, and keys nobody asked for reported as errors (they are usually typos).

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

class JsonFields {
  public:
    /// `where` prefixes every message ("level.json: controller 'giant': layer 'base'").
    JsonFields(const nlohmann::json& value, std::string where);

    const std::string& where() const { return where_; }
    [[noreturn]] void fail(const std::string& what) const;

    bool has(std::string_view key) const;
    std::string string(std::string_view key) const;
    std::string string(std::string_view key, const std::string& fallback) const;
    float number(std::string_view key) const;
    float number(std::string_view key, float fallback) const;
    bool boolean(std::string_view key, bool fallback) const;
    /// The array under `key`, or an empty array if the key is absent.
    const nlohmann::json& array(std::string_view key) const;
    /// The raw value (null if absent).
    const nlohmann::json& raw(std::string_view key) const;

    /// Fails on any key not in `known`.
    void onlyKeys(std::initializer_list<std::string_view> known) const;

  private:
    const nlohmann::json* find(std::string_view key) const;

    const nlohmann::json& value_;
    std::string where_;
};

/// Short description of a JSON value's type for messages ("a string", "an array").
std::string jsonKind(const nlohmann::json& value);

} // namespace engine
