/*
 * Looks up names and values in a parsed language file by walking its vectors from the front, so
 * each search is linear and the first of several duplicates wins.
 */
#include "localization/pentlang_data.h"

std::vector<std::string> PentlangItemList::GetKeyList() const {
    std::vector<std::string> keys;
    keys.reserve(items.size());
    for (const auto& item : items)
        keys.push_back(item.key);
    return keys;
}

std::optional<std::string> PentlangItemList::GetValue(const std::string& key) const {
    for (const auto& item : items)
        if (item.key == key) return item.value;
    return std::nullopt;
}

std::vector<std::string> PentlangDataJSON::GetItemList() const {
    std::vector<std::string> names;
    names.reserve(data.size());
    for (const auto& list : data)
        names.push_back(list.item_name);
    return names;
}

// The pointer refers into data, so it holds only while data is alive and unchanged.
const PentlangItemList* PentlangDataJSON::GetItem(const std::string& key) const {
    for (const auto& list : data)
        if (list.item_name == key) return &list;
    return nullptr;
}
