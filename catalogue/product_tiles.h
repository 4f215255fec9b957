#pragma once
// The product list's ten tiles and the page bar, as the list loaders fill them. Tile i is child i of
// the first child of the hub's scroll view `sr`: its image shows the thumbnail, child 0 is the
// button (named by the product id), children 1 and 2 are its labels. The page bar's children are
// page buttons whose first child is the number label.

#include "catalogue/catalogue_records.h"
#include "hub/maindata.h"

#include <string>

namespace catalogue {

inline constexpr int kTilesPerPage = 10;

/// Tile i (0-9), or nullptr when the scene has no such tile.
engine::SceneObject* tileAt(const maindata& md, int i);

/// Releases unused assets, hides the ten tiles with the placeholder picture, and sets `sc` to 0.99999.
void resetTiles(const maindata& md);

/// Labels the tile, names its button after the product and shows it.
void fillTile(engine::SceneObject& tile, const ProductRecord& product);

/// Hides page buttons 0-4 and shows the page bar.
void resetPageBar(const maindata& md);

/// Shows page buttons 0 … pages - 1 labelled 1 … pages, all clickable but the current page's. Pages
/// beyond the buttons the bar holds are left out (logged).
void showPageButtons(const maindata& md, int pages);

/// The usable product records of a list answer; records with too few fields are logged and skipped.
std::vector<ProductRecord> productsOf(const std::string& listText, const std::string& who);

/// The tile's folder in the cache ("Product/" + id + "/"), or "" when the id or picture name would
/// leave the cache folder (logged).
std::string tileFolder(const ProductRecord& product, const std::string& who);

} // namespace catalogue
