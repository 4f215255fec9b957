// The app's JSON reader: the forgiving view walked through every value, and strict record reading.

#include "platform/json_reader.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Owner {
    std::string DisplayName, ID;
};
// The tag only selects the overload: its type names the record and its value is unused.
auto describeJson(engine::RecordTag<Owner>) {
    return engine::describeRecord<Owner>(engine::jsonField("DisplayName", &Owner::DisplayName),
                                         engine::jsonField("ID", &Owner::ID));
}

// Mixes text, signed and unsigned numbers, a flag, a list, a nested record and a raw JSON value,
// so one record takes the strict reader through different field kinds.
struct Entry {
    std::string Key;
    std::int64_t Size = 0;
    std::uint32_t Count = 0;
    double Ratio = 0;
    bool Flag = false;
    std::vector<std::string> Tags;
    Owner owner;
    engine::JsonValue Extra;
};
auto describeJson(engine::RecordTag<Entry>) {
    return engine::describeRecord<Entry>(
        engine::jsonField("Key", &Entry::Key), engine::jsonField("Size", &Entry::Size),
        engine::jsonField("Count", &Entry::Count), engine::jsonField("Ratio", &Entry::Ratio),
        engine::jsonField("Flag", &Entry::Flag), engine::jsonField("Tags", &Entry::Tags),
        engine::jsonField("Owner", &Entry::owner), engine::jsonField("Extra", &Entry::Extra));
}

struct Answer {
    std::int64_t code = 0;
    std::vector<Entry> data;
};
auto describeJson(engine::RecordTag<Answer>) {
    return engine::describeRecord<Answer>(engine::jsonField("code", &Answer::code),
                                          engine::jsonField("data", &Answer::data));
}

// Tries the conversions and both lookups on the value whatever its kind, then descends by index
// and by key. The root has depth 0; a value at depth 65 is still read but not descended into,
// which bounds the recursion.
void walk(const engine::JsonValue& value, int depth) {
    value.asString();
    value.asInt();
    value.asDouble();
    value.asBool();
    value["data"];
    value[std::size_t{0}];
    if (depth > 64) return;
    for (std::size_t i = 0; i < value.size() && i < 64; ++i)
        walk(value[i], depth + 1);
    for (const auto& key : value.keys())
        walk(value[key], depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = engine::parseJson(text);
    if (parsed) walk(parsed.value, 0);
    // Gets the same text whether or not the parse above succeeded, so the strict reader also meets
    // malformed input.
    auto answer = engine::readJson<Answer>(text);
    (void)answer;
    return 0;
}
