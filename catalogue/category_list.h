#pragma once
// What the list loaders do with the category list and the product count.

#include "hub/maindata.h"

#include <string>

namespace catalogue {

/// Refills the drop-down ("All Categories", "Favorites", then one entry per category) and the hub's
/// categoriesId; records with too few fields are skipped (logged). The two fixed entries are then
/// translated by a LocalizedOptions on the drop-down, if it has one; `first` replaces them,
/// untranslated (the daily loader has only "All Data").
void applyCategories(maindata& md, const std::string& listText, const std::string& who,
                     const std::vector<std::string>& first = {});

/// Stores the count in ObjectCount and shows page buttons when it makes two pages or more; a count
/// that is not a number is logged and shows no page buttons.
void applyProductCount(maindata& md, const std::string& countText, const std::string& who);

} // namespace catalogue
