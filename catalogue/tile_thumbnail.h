#pragma once
// The thumbnail of one list tile: cached as "Product/" + id + "/" + the cached image name, with the
// packaged copy under the cached name after a cache read and under the listed name after a failed
// download.

#include "catalogue/catalogue_records.h"
#include "engine/core/task.h"
#include "engine/web/web_request.h"
#include "hub/maindata.h"

#include <string>

namespace catalogue {

/// Loads the picture into the tile's image; the tile keeps its placeholder when no source has it or
/// when the id or name would leave the cache folder. `who` names the loader in log lines.
/// `cacheName` chooses the cached file name: the cached image name, or the listed one (daily loader).
engine::Task loadTileThumbnail(engine::Ref<maindata> md, engine::Ref<engine::SceneObject> tile,
                               ProductRecord product, engine::WebRequest& www, std::string who,
                               bool listedNameInCache = false);

/// Fills the list's tiles 0, 1, ... with the products, then loads their pictures one after another
/// (the list's bar nudged before each).
engine::Task showProductTiles(engine::Ref<maindata> md, std::vector<ProductRecord> products,
                              engine::WebRequest& www, std::string who);

} // namespace catalogue
