/*
 * Fills list tiles from product records, then fetches their pictures strictly one at a time,
 * because all the loads share the caller's single web request. Each load turns its record into a
 * cache path and a set of URLs, lets obtainPicture work through them and puts the resulting
 * texture on the tile. References can go null during a wait, so those still needed are tested
 * again afterwards.
 */
#include "catalogue/tile_thumbnail.h"

#include "catalogue/picture_chain.h"
#include "catalogue/product_tiles.h"
#include "engine/core/log.h"
#include "engine/ui/image.h"
#include "hub/storage_paths.h"
#include "platform/file_system.h"

namespace catalogue {

engine::Task loadTileThumbnail(engine::Ref<maindata> md, engine::Ref<engine::SceneObject> tile,
                               ProductRecord product, engine::WebRequest& www, std::string who,
                               bool listedNameInCache) {
    if (!md) co_return;
    const std::string folder = tileFolder(product, who);
    if (folder.empty()) co_return;
    // A folder that can't be made is only logged: the picture may still be obtained, just not
    // necessarily cached.
    if (auto made = engine::FileSystem::createFolder(md->thumbTexPath + folder); !made)
        engine::Log::write(made.error);

    const std::string name = listedNameInCache ? product.imageName : cachedImageName(product.imageName);
    PictureSources sources;
    sources.cacheFile = md->thumbTexPath + folder + name;
    sources.cacheUrl = hub::fileInFolderUrl(md->offlinePath, folder + name);
    sources.downloadUrl = product.imageUrl;
    sources.packagedUrl = hub::fileInFolderUrl(md->offlinePathSA, folder + name);
    sources.packagedAfterDownloadUrl = hub::fileInFolderUrl(md->offlinePathSA, folder + product.imageName);

    engine::TexturePtr picture;
    co_await obtainPicture(md, sources, www, picture);
    if (!picture || !tile) co_return;
    if (auto* image = tile->getComponent<engine::Image>()) showPicture(*image, picture);
}

engine::Task showProductTiles(engine::Ref<maindata> md, std::vector<ProductRecord> products,
                              engine::WebRequest& www, std::string who) {
    for (std::size_t i = 0; i < products.size(); ++i)
        if (auto* tile = tileAt(*md, static_cast<int>(i))) fillTile(*tile, products[i]);

    for (std::size_t i = 0; i < products.size(); ++i) {
        if (md->sc) md->sc->setValue(md->sc->value() - 0.00001f);
        // A product without a tile still goes through the load; only the display at its end is
        // skipped.
        co_await loadTileThumbnail(md, tileAt(*md, static_cast<int>(i)), products[i], www, who);
        if (!md) co_return;
    }
}

} // namespace catalogue
