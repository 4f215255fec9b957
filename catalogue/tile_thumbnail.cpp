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

} // namespace catalogue
