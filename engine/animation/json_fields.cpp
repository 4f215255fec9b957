/*
 * Wraps one JSON object and hands out its members with their types checked. Every problem goes
 * through fail(), which throws AnimationLoadError with the location in front. The typed getters
 * look keys up through find(), and those with a fallback use it only when the key is absent.
 */
#include "engine/animation/json_fields.h"

#include "engine/animation/animation_json.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Covers integers and floating-point numbers with one phrase; whatever passes all the tests is
// called an object.
std::string jsonKind(const nlohmann::json& value) {
    if (value.is_null()) return "null";
    if (value.is_boolean()) return "a boolean";
    if (value.is_number()) return "a number";
    if (value.is_string()) return "a string";
    if (value.is_array()) return "an array";
    return "an object";
}

JsonFields::JsonFields(const nlohmann::json& value, std::string where)
    : value_(value), where_(std::move(where)) {
    // Checked on construction so that the other methods can look up keys without testing the kind
    // again.
    if (!value_.is_object()) fail("expected an object, found " + jsonKind(value_));
}

void JsonFields::fail(const std::string& what) const {
    throw AnimationLoadError(where_ + ": " + what);
}

// The pointer refers into the wrapped value, so it is valid only while that value lives unchanged.
const nlohmann::json* JsonFields::find(std::string_view key) const {
    auto it = value_.find(key);
    return it == value_.end() ? nullptr : &*it;
}

// A key holding an explicit null counts as present, so the typed getters reject it instead of
// using the fallback.
bool JsonFields::has(std::string_view key) const {
    return find(key) != nullptr;
}

std::string JsonFields::string(std::string_view key) const {
    const auto* v = find(key);
    if (!v) fail("missing \"" + std::string(key) + "\"");
    if (!v->is_string()) fail("\"" + std::string(key) + "\" must be a string, found " + jsonKind(*v));
    return v->get<std::string>();
}

std::string JsonFields::string(std::string_view key, const std::string& fallback) const {
    return has(key) ? string(key) : fallback;
}

float JsonFields::number(std::string_view key) const {
    const auto* v = find(key);
    if (!v) fail("missing \"" + std::string(key) + "\"");
    if (!v->is_number()) fail("\"" + std::string(key) + "\" must be a number, found " + jsonKind(*v));
    double d = v->get<double>();
    if (!std::isfinite(d)) fail("\"" + std::string(key) + "\" must be finite");
    return static_cast<float>(d);
}

float JsonFields::number(std::string_view key, float fallback) const {
    return has(key) ? number(key) : fallback;
}

bool JsonFields::boolean(std::string_view key, bool fallback) const {
    const auto* v = find(key);
    if (!v) return fallback;
    if (!v->is_boolean()) fail("\"" + std::string(key) + "\" must be true or false, found " + jsonKind(*v));
    return v->get<bool>();
}

const nlohmann::json& JsonFields::array(std::string_view key) const {
    // Static, because the method returns a reference that must stay valid after the call; raw()
    // does the same with its null.
    static const nlohmann::json empty = nlohmann::json::array();
    const auto* v = find(key);
    if (!v) return empty;
    if (!v->is_array()) fail("\"" + std::string(key) + "\" must be an array, found " + jsonKind(*v));
    return *v;
}

const nlohmann::json& JsonFields::raw(std::string_view key) const {
    static const nlohmann::json null;
    const auto* v = find(key);
    return v ? *v : null;
}

void JsonFields::onlyKeys(std::initializer_list<std::string_view> known) const {
    for (const auto& item : value_.items())
        if (std::find(known.begin(), known.end(), item.key()) == known.end())
            fail("unknown key \"" + item.key() + "\"");
}

} // namespace engine
