/*
 * Reads JSON text through nlohmann and serves it as JsonValue handles, in a lenient and a strict
 * way. parseJson() puts the document in a shared pointer and turns a parse exception into an error
 * text. Lookups that fail give an empty JsonValue, and the conversions answer that with the
 * caller's fallback. The functions in json_detail are strict instead: they refuse a wrong kind or
 * range with a ReadError, whose path within() builds from the innermost value outwards.
 */
#include "platform/json_reader.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>

namespace engine {
namespace {

using nlohmann::json;

// A number held in a string, the whole string and nothing else ("42", "-1.5e3").
std::optional<double> numberInText(const std::string& s) {
    // from_chars ignores the locale and skips neither spaces nor a leading plus, so " 42" and
    // "+42" are refused.
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // Parsing "42px" succeeds but stops after the 2, so the end pointer has to be checked as well
    // as the error code.
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return d;
}

// Takes digits with an optional minus. "1.0" and "1e3" stop early and give nullopt, which is why
// asInteger() tries numberInText() next.
std::optional<std::int64_t> integerInText(const std::string& s) {
    std::int64_t n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return n;
}

// Doubles at or beyond 2^63 do not fit; the bounds are exact powers of two so the test is exact.
bool fitsInt64(double d) {
    // NaN fails both comparisons and gives false, so a caller that tests first never casts it,
    // which would be undefined. The upper bound is exclusive because 2^63 is one more than the
    // largest int64.
    return d >= -9223372036854775808.0 && d < 9223372036854775808.0;
}

// Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. Null, booleans, arrays, objects
// and values beyond int64 give nullopt.
std::optional<std::int64_t> asInteger(const json* node) {
    if (!node) return std::nullopt;
    switch (node->type()) {
    case json::value_t::number_integer:
        return node->get<std::int64_t>();
    // nlohmann's parser stores integers without a minus sign as unsigned, so a plain 42 arrives
    // here.
    case json::value_t::number_unsigned: {
        auto u = node->get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return static_cast<std::int64_t>(u);
    }
    case json::value_t::number_float: {
        double d = std::trunc(node->get<double>());
        if (!fitsInt64(d)) return std::nullopt;
        return static_cast<std::int64_t>(d);
    }
    case json::value_t::string: {
        const auto& s = node->get_ref<const std::string&>();
        // The integer parse goes first because a double has 53 bits of precision:
        // "9007199254740993" would come back as 9007199254740992.
        if (auto n = integerInText(s)) return n;
        if (auto d = numberInText(s); d && fitsInt64(std::trunc(*d)))
            return static_cast<std::int64_t>(std::trunc(*d));
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

JsonParse parseJson(std::string_view text) {
    JsonParse result;
    try {
        auto doc = std::make_shared<json>(json::parse(text.begin(), text.end()));
        // The address is taken before doc is moved from. Moving the shared pointer leaves the
        // document where it is, so root stays valid.
        const json* root = doc.get();
        result.value = JsonValue(std::move(doc), root);
    } catch (const json::exception& e) {
        // nlohmann's text is "[json.exception.parse_error.101] parse error at line 1, column 5: ...";
        // the bracketed id means nothing to whoever reads the log.
        std::string what = e.what();
        auto close = what.find("] ");
        result.error = "malformed JSON: " + (close == std::string::npos ? what : what.substr(close + 2));
    }
    return result;
}

JsonType JsonValue::type() const {
    // Missing means there is no node at all, while a null written in the JSON is a node and
    // reports Null.
    if (!node_) return JsonType::Missing;
    switch (node_->type()) {
    case json::value_t::null:
        return JsonType::Null;
    case json::value_t::boolean:
        return JsonType::Bool;
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
        return JsonType::Integer;
    case json::value_t::number_float:
        return JsonType::Float;
    case json::value_t::string:
        return JsonType::String;
    case json::value_t::array:
        return JsonType::Array;
    case json::value_t::object:
        return JsonType::Object;
    default:
        return JsonType::Missing; // binary and discarded values never come out of the text parser
    }
}

JsonValue JsonValue::operator[](std::string_view key) const {
    if (!node_ || !node_->is_object()) return {};
    // find() is used because nlohmann's const operator[] requires the key to exist.
    auto it = node_->find(std::string(key));
    return it == node_->end() ? JsonValue() : child(&*it);
}

JsonValue JsonValue::operator[](std::size_t index) const {
    // The const operator[] of an array does no range check, so the index is tested first.
    if (!node_ || !node_->is_array() || index >= node_->size()) return {};
    return child(&(*node_)[index]);
}

// A key whose value is null still counts as present.
bool JsonValue::has(std::string_view key) const {
    return node_ && node_->is_object() && node_->contains(std::string(key));
}

std::size_t JsonValue::size() const {
    // nlohmann reports size 1 for a string or a number; here scalars count as 0.
    return node_ && (node_->is_array() || node_->is_object()) ? node_->size() : 0;
}

// nlohmann's default object is a sorted map, so {"b":1,"a":2} gives a, b and not the order in the
// text.
std::vector<std::string> JsonValue::keys() const {
    std::vector<std::string> out;
    if (node_ && node_->is_object())
        for (auto it = node_->begin(); it != node_->end(); ++it)
            out.push_back(it.key());
    return out;
}

std::string JsonValue::asString(std::string_view fallback) const {
    if (!node_) return std::string(fallback);
    if (node_->is_string()) return node_->get<std::string>();
    // Numbers and booleans become their JSON text, such as "5" or "true". Null, arrays and objects
    // fall through to the fallback.
    if (node_->is_number() || node_->is_boolean()) return node_->dump();
    return std::string(fallback);
}

int JsonValue::asInt(int fallback) const {
    auto n = asInteger(node_);
    // 3000000000 fits int64 but not a 32-bit int, so it gives the fallback instead of wrapping to
    // a negative number.
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max()) return fallback;
    return static_cast<int>(*n);
}

std::int64_t JsonValue::asInt64(std::int64_t fallback) const {
    return asInteger(node_).value_or(fallback);
}

double JsonValue::asDouble(double fallback) const {
    if (!node_) return fallback;
    if (node_->is_number()) return node_->get<double>();
    if (node_->is_string()) return numberInText(node_->get_ref<const std::string&>()).value_or(fallback);
    return fallback;
}

float JsonValue::asFloat(float fallback) const {
    return static_cast<float>(asDouble(static_cast<double>(fallback)));
}

// Strings must match exactly: "True" and "1" give the fallback, and so does the number 1.
bool JsonValue::asBool(bool fallback) const {
    if (!node_) return fallback;
    if (node_->is_boolean()) return node_->get<bool>();
    if (node_->is_string()) {
        const auto& s = node_->get_ref<const std::string&>();
        if (s == "true") return true;
        if (s == "false") return false;
    }
    return fallback;
}

std::string JsonValue::dump() const {
    // No node gives an empty string, while a JSON null gives "null".
    return node_ ? node_->dump() : std::string();
}

std::string JsonValue::kindText() const {
    switch (type()) {
    case JsonType::Missing:
        return "nothing";
    case JsonType::Null:
        return "null";
    case JsonType::Bool:
        return "a boolean";
    case JsonType::Integer:
        return "an integer";
    case JsonType::Float:
        return "a number with a fraction";
    case JsonType::String:
        return "a string";
    case JsonType::Array:
        return "an array";
    case JsonType::Object:
        return "an object";
    }
    return "nothing";
}

namespace json_detail {

// The path starts empty; within() adds to it. The reason reads like "expected a string, found
// null".
Outcome expected(const char* what, const JsonValue& v) {
    return ReadError{"", std::string("expected ") + what + ", found " + v.kindText()};
}

// Puts one step in front of the path, with a dot unless an index follows. Starting from an empty
// path, "[2]", "items" and "level" added in turn give "[2]", "items[2]" and "level.items[2]".
ReadError within(std::string_view segment, ReadError error) {
    if (error.path.empty() || error.path.front() == '[')
        error.path = std::string(segment) + error.path;
    else
        error.path = std::string(segment) + "." + error.path;
    return error;
}

std::string message(const ReadError& error) {
    return (error.path.empty() ? std::string("top level") : error.path) + ": " + error.reason;
}

// Success is nullopt, and out is written only then, so a failed read leaves the caller's value as
// it was. The other readers keep the same rule.
Outcome readScalar(const JsonValue& v, std::string& out) {
    if (!v.isString()) return expected("a string", v);
    out = v.asString();
    return std::nullopt;
}

Outcome readScalar(const JsonValue& v, bool& out) {
    if (!v.isBool()) return expected("a boolean", v);
    out = v.asBool();
    return std::nullopt;
}

Outcome readScalar(const JsonValue& v, double& out) {
    if (!v.isNumber()) return expected("a number", v);
    out = v.asDouble();
    return std::nullopt;
}

Outcome readInteger(const JsonValue& v, std::int64_t min, std::int64_t max, std::int64_t& out) {
    // A float without a fraction is accepted, so 3.0 reads as 3, while 3.5 is refused as "a number
    // with a fraction".
    if (v.type() == JsonType::Float && std::trunc(v.asDouble()) != v.asDouble())
        return expected("an integer", v);
    if (!v.isNumber()) return expected("an integer", v);
    std::string text = v.dump();
    std::optional<std::int64_t> value;
    if (v.type() == JsonType::Integer) {
        value = integerInText(text); // fails only beyond the int64 range
    } else if (fitsInt64(v.asDouble())) {
        value = static_cast<std::int64_t>(v.asDouble());
    }
    // Both limits are inclusive. An integer too large for int64 has no value here and gets the
    // same range message as one outside min and max.
    if (!value || *value < min || *value > max)
        return ReadError{"", text + " is out of range (" + std::to_string(min) + " to " +
                                 std::to_string(max) + ")"};
    out = *value;
    return std::nullopt;
}

Outcome readUnsigned(const JsonValue& v, std::uint64_t max, std::uint64_t& out) {
    if (v.type() == JsonType::Float && std::trunc(v.asDouble()) != v.asDouble())
        return expected("an integer", v);
    if (!v.isNumber()) return expected("an integer", v);
    std::string text = v.dump();
    std::uint64_t value = 0;
    bool parsed = false;
    if (v.type() == JsonType::Integer) {
        // Parsed from the text because asInt64() cannot carry values above 2^63-1. An unsigned
        // from_chars accepts no minus sign, so -1 ends up as out of range.
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        parsed = ec == std::errc() && end == text.data() + text.size();
    } else if (v.asDouble() >= 0 && v.asDouble() < 18446744073709551616.0) {
        // The bound above is 2^64, exclusive, which keeps this cast defined.
        value = static_cast<std::uint64_t>(v.asDouble());
        parsed = true;
    }
    if (!parsed || value > max)
        return ReadError{"", text + " is out of range (0 to " + std::to_string(max) + ")"};
    out = value;
    return std::nullopt;
}

} // namespace json_detail
} // namespace engine
