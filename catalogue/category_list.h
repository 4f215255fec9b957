#pragma once
// What the list loaders do with the category list and the product count.

#include "hub/maindata.h"

#include <string>

namespace catalogue {

/// Refills the drop-down ("All Categories", "Favorites", then one entry per category) and the hub's
/// categoriesId; records with too few fields are skipped (logged). `first` replaces the two fixed
/// entries (the daily loader has only "All Data").
void applyCategories(maindata& md, const std::string& listText, const std::string& who,
                     const std::vector<std::string>& first = {"All Categories", "Favorites"});

/// Stores the count in ObjectCount and shows page buttons when it makes two pages or more; a count
/// that is not a number is logged and shows no page buttons.
void applyProductCount(maindata& md, const std::string& countText, const std::string& who);

} // namespace catalogue
