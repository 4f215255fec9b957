#pragma once
// The records of a language file:
//   {"data": [{"item_name": "ui", "items": [{"key": "scan", "value": "Scan"}, ...]}, ...]}
// Other keys are ignored; keys and list names are matched exactly (case-sensitive).

#include "platform/json_reader.h"

#include <optional>
#include <string>
#include <vector>

class PentlangItemData {
  public:
    std::string key;
    std::string value;
};

class PentlangItemList {
  public:
    std::string item_name;
    std::vector<PentlangItemData> items;

    /// The key of every entry, in file order.
    std::vector<std::string> GetKeyList() const;
    /// The value of the first entry with that key, or none.
    std::optional<std::string> GetValue(const std::string& key) const;
};

class PentlangDataJSON {
  public:
    std::vector<PentlangItemList> data;

    /// The name of every list, in file order.
    std::vector<std::string> GetItemList() const;
    /// The first list with that name, or nullptr.
    const PentlangItemList* GetItem(const std::string& key) const;
};

inline auto describeJson(engine::RecordTag<PentlangItemData>) {
    return engine::describeRecord<PentlangItemData>(engine::jsonField("key", &PentlangItemData::key),
                                                    engine::jsonField("value", &PentlangItemData::value));
}
inline auto describeJson(engine::RecordTag<PentlangItemList>) {
    return engine::describeRecord<PentlangItemList>(
        engine::jsonField("item_name", &PentlangItemList::item_name),
        engine::jsonField("items", &PentlangItemList::items));
}
inline auto describeJson(engine::RecordTag<PentlangDataJSON>) {
    return engine::describeRecord<PentlangDataJSON>(engine::jsonField("data", &PentlangDataJSON::data));
}
