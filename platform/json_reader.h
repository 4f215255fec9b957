#pragma once
// JSON reading for the app, two ways:
//
// 1. A forgiving read-only view, for answers the app picks a few values out of:
//        auto answer = parseJson(body);
//        if (!answer) Log::write(answer.error);
//        std::string url = answer.value["data"][0]["url"].asString();
//    A missing key or index gives an empty (missing) value instead of failing, and the as...()
//    conversions give their fallback when the value cannot be converted, so a chain of lookups
//    never throws.
//
// 2. Strict reading into described records, for answers the app keeps whole:
//        struct Owner { std::string DisplayName, ID; };
//        auto describeJson(engine::RecordTag<Owner>) {
//            return engine::describeRecord<Owner>(engine::jsonField("DisplayName", &Owner::DisplayName),
//                                                 engine::jsonField("ID", &Owner::ID));
//        }
//        auto owner = readJson<Owner>(text);   // owner.value, or owner.error naming the field path
//    The describeJson function sits beside the record (it is found through the record's namespace).
//    Fields may be std::string, bool, integers, floating-point numbers, JsonValue (kept as is),
//    std::vector of any of these, and other described records. A missing or null field keeps the
//    record's default; an unknown key is ignored; a value of the wrong kind is an error such as
//    "data[0].metadata.Size: expected an integer, found a string". Integers must be whole numbers
//    within the field's range (5.0 is accepted as 5, "5" is not).

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

namespace engine {

enum class JsonType { Missing, Null, Bool, Integer, Float, String, Array, Object };

struct JsonParse;

/// A read-only view of one value inside a parsed JSON document (it keeps the document alive).
class JsonValue {
  public:
    /// A missing value.
    JsonValue() = default;

    JsonType type() const;
    /// False for a missing value (absent key, index out of range, lookup in a non-container).
    bool exists() const { return node_ != nullptr; }
    bool isNull() const { return type() == JsonType::Null; }
    bool isBool() const { return type() == JsonType::Bool; }
    /// True for integers and other numbers alike.
    bool isNumber() const { return type() == JsonType::Integer || type() == JsonType::Float; }
    bool isString() const { return type() == JsonType::String; }
    bool isArray() const { return type() == JsonType::Array; }
    bool isObject() const { return type() == JsonType::Object; }

    /// The member under key of an object; missing for anything else.
    JsonValue operator[](std::string_view key) const;
    /// The element at index of an array; missing when out of range or not an array.
    JsonValue operator[](std::size_t index) const;
    /// True if this is an object with that key.
    bool has(std::string_view key) const;
    /// Number of elements of an array or members of an object; 0 for anything else.
    std::size_t size() const;
    /// The keys of an object, sorted by name; empty for anything else.
    std::vector<std::string> keys() const;

    /// A string as is; a number or boolean as its JSON text ("42", "true"); fallback otherwise.
    std::string asString(std::string_view fallback = "") const;
    /// A number (truncated toward zero) or a string holding one; fallback otherwise or out of range.
    int asInt(int fallback = 0) const;
    /// As asInt, for 64-bit values.
    std::int64_t asInt64(std::int64_t fallback = 0) const;
    /// A number or a string holding one; fallback otherwise.
    double asDouble(double fallback = 0.0) const;
    /// As asDouble, narrowed to float.
    float asFloat(float fallback = 0.0f) const;
    /// A boolean, or the strings "true" and "false"; fallback otherwise.
    bool asBool(bool fallback = false) const;

    /// The value as compact JSON text ("" for a missing value).
    std::string dump() const;
    /// The kind of value in words ("a string", "an integer", "nothing"), for error messages.
    std::string kindText() const;

  private:
    friend JsonParse parseJson(std::string_view text);
    JsonValue(std::shared_ptr<const nlohmann::json> root, const nlohmann::json* node)
        : root_(std::move(root)), node_(node) {}
    JsonValue child(const nlohmann::json* node) const { return node ? JsonValue(root_, node) : JsonValue(); }

    std::shared_ptr<const nlohmann::json> root_;
    const nlohmann::json* node_ = nullptr;
};

/// The parsed document, or an error text ("malformed JSON: ... at line L, column C: ...").
struct JsonParse {
    JsonValue value;
    std::string error;

    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

/// Parses a JSON text. Never throws.
JsonParse parseJson(std::string_view text);

// ---- described records ----

/// The tag through which describeJson(RecordTag<T>) is found for a record type T.
template <class T> struct RecordTag {};

/// One described field: its key in the JSON text and the member it is read into.
template <class T, class M> struct JsonField {
    std::string_view name;
    M T::*member;
};

/// Names a field of a record: jsonField("Size", &MetaData::Size).
template <class T, class M> constexpr JsonField<T, M> jsonField(std::string_view name, M T::*member) {
    return {name, member};
}

template <class T, class... Fields> struct JsonRecordDescription { std::tuple<Fields...> fields; };

/// The description of record T from its fields, in any order.
template <class T, class... M> constexpr auto describeRecord(JsonField<T, M>... fields) {
    return JsonRecordDescription<T, JsonField<T, M>...>{{fields...}};
}

/// A record read from JSON text, or the reason it could not be read (value is then default).
template <class T> struct JsonRead {
    T value{};
    std::string error;

    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

namespace json_detail {

struct ReadError {
    std::string path; // from the value being read down to the fault: "metadata.Size", "[2]"
    std::string reason;
};
using Outcome = std::optional<ReadError>;

Outcome readScalar(const JsonValue& v, std::string& out);
Outcome readScalar(const JsonValue& v, bool& out);
Outcome readScalar(const JsonValue& v, double& out);
Outcome readInteger(const JsonValue& v, std::int64_t min, std::int64_t max, std::int64_t& out);
Outcome readUnsigned(const JsonValue& v, std::uint64_t max, std::uint64_t& out);
Outcome expected(const char* what, const JsonValue& v);
/// Puts the segment (a field name or "[i]") in front of the error's path.
ReadError within(std::string_view segment, ReadError error);
std::string message(const ReadError& error);

template <class T> struct IsVector : std::false_type {};
template <class T, class A> struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
concept Described = requires {
    describeJson(RecordTag<T>{});
};

template <class T> Outcome read(const JsonValue& v, T& out);

template <class T> Outcome readRecord(const JsonValue& v, T& out) {
    if (!v.isObject()) return expected("an object", v);
    Outcome fault;
    // Stops at the first faulty field: the error names one place, the one to fix first.
    auto readField = [&](const auto& field) {
        JsonValue member = v[field.name];
        if (!member.exists() || member.isNull()) return true;
        if (auto e = read(member, out.*(field.member))) {
            fault = within(field.name, std::move(*e));
            return false;
        }
        return true;
    };
    std::apply([&](const auto&... field) { (void)(readField(field) && ...); },
               describeJson(RecordTag<T>{}).fields);
    return fault;
}

template <class T> Outcome read(const JsonValue& v, T& out) {
    if constexpr (std::is_same_v<T, JsonValue>) {
        out = v;
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, bool>) {
        return readScalar(v, out);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        std::int64_t n = 0;
        if (auto e = readInteger(v, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), n))
            return e;
        out = static_cast<T>(n);
        return std::nullopt;
    } else if constexpr (std::is_integral_v<T>) {
        std::uint64_t n = 0;
        if (auto e = readUnsigned(v, std::numeric_limits<T>::max(), n)) return e;
        out = static_cast<T>(n);
        return std::nullopt;
    } else if constexpr (std::is_floating_point_v<T>) {
        double d = 0;
        if (auto e = readScalar(v, d)) return e;
        out = static_cast<T>(d);
        return std::nullopt;
    } else if constexpr (IsVector<T>::value) {
        if (!v.isArray()) return expected("an array", v);
        T items(v.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (auto e = read(v[i], items[i])) return within("[" + std::to_string(i) + "]", std::move(*e));
        }
        out = std::move(items);
        return std::nullopt;
    } else if constexpr (Described<T>) {
        return readRecord(v, out);
    } else {
        static_assert(Described<T>,
                      "this field type cannot be read from JSON: describe it with describeJson");
        return std::nullopt;
    }
}

} // namespace json_detail

/// Reads a parsed value into a described record (or any readable type). Returns "" or the error;
/// after an error, out may be partly filled.
template <class T> std::string readJson(const JsonValue& json, T& out) {
    auto fault = json_detail::read(json, out);
    return fault ? json_detail::message(*fault) : std::string();
}

/// Parses the text and reads it into a described record.
template <class T> JsonRead<T> readJson(std::string_view text) {
    JsonRead<T> result;
    auto parsed = parseJson(text);
    if (!parsed) {
        result.error = std::move(parsed.error);
        return result;
    }
    result.error = readJson(parsed.value, result.value);
    if (!result.ok()) result.value = T{};
    return result;
}

} // namespace engine
