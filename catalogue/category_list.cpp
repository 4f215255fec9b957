#include "catalogue/category_list.h"

#include "catalogue/catalogue_records.h"
#include "catalogue/product_tiles.h"
#include "engine/core/log.h"
#include "engine/core/scene_file.h"

namespace catalogue {

namespace {
const std::vector<std::string> kFixedEntries{"All Categories", "Favorites"};

// The two fixed entries are translated by the localisation's LocalizedOptions beside the drop-down,
// when there is one; it belongs to another part of the app and is reached by name.
void translateFixedEntries(engine::SceneObject& dropdown) {
    for (auto& c : dropdown.components())
        if (c->typeInfo() && c->typeInfo()->is("LocalizedOptions")) {
            engine::callOperation(dropdown, "LocalizedOptions.apply", {});
            return;
        }
}

// The record's category, when it parses and its id may name cache files; else logged.
std::optional<CategoryRecord> categoryOf(const std::string& record, const std::string& who) {
    ParseProblem problem;
    auto category = parseCategory(record, problem);
    if (!category) {
        engine::Log::write(who + ": skipped a " + problem.reason);
        return std::nullopt;
    }
    if (!isSafeFileName(category->id)) {
        // The id becomes part of the cache's file names.
        engine::Log::write(who + ": refused category id '" + category->id +
                           "': it would leave the cache folder");
        return std::nullopt;
    }
    return category;
}
} // namespace

void applyCategories(maindata& md, const std::string& listText, const std::string& who,
                     const std::vector<std::string>& first) {
    if (!md.DropDownObj) {
        engine::Log::write(who + ": the hub's category drop-down 'DropDownObj' is not set in the scene");
        return;
    }
    // Refilling keeps the chosen entry on show; clearing alone would put "All Categories" on the
    // caption while the list is still filtered.
    const int chosen = md.DropDownObj->value();
    md.DropDownObj->clearOptions();
    md.DropDownObj->addOptions(first.empty() ? kFixedEntries : first);
    md.categoriesId.clear();
    for (const std::string& record : splitItems(listText, kRecordEnd)) {
        auto category = categoryOf(record, who);
        if (!category) continue;
        md.categoriesId.push_back(category->id);
        md.DropDownObj->addOption(category->name);
    }
    md.DropDownObj->setValueWithoutNotify(chosen);
    md.DropDownObj->refreshShownValue();
    if (first.empty()) translateFixedEntries(md.DropDownObj->object());
}

void applyProductCount(maindata& md, const std::string& countText, const std::string& who) {
    auto count = parseCount(countText);
    if (!count) {
        engine::Log::write(who + ": the product count '" + countText.substr(0, 40) + "' is not a number");
        return;
    }
    md.ObjectCount = *count;
    const int pages = pagesFor(*count);
    if (pages >= 2) showPageButtons(md, pages);
}

} // namespace catalogue
