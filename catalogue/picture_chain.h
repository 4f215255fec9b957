#pragma once
// One picture for a tile or a detail slot: the cached JPEG when there is one (or when offline),
// else a download that is re-encoded as JPEG quality 75 into the cache, and the packaged copy when
// neither works. Only a successful download writes the cache; only http(s) addresses are downloaded.

#include "engine/core/object.h"
#include "engine/core/task.h"
#include "engine/image/texture.h"
#include "engine/ui/image.h"
#include "engine/web/web_request.h"
#include "hub/maindata.h"

#include <string>

namespace catalogue {

struct PictureSources {
    std::string cacheFile;   ///< absolute path of the cached JPEG
    std::string cacheUrl;    ///< the same file through the hub's offlinePath
    std::string downloadUrl; ///< the server's address of the picture
    std::string packagedUrl; ///< packaged copy tried after the cache read
    /// Packaged copy tried after a failed download and cache read ("" = the same as packagedUrl).
    std::string packagedAfterDownloadUrl;
};

/// Runs the chain; `www` holds the request being awaited. `out` stays null when no source had it.
/// Await it at once: `www` and `out` are used until it ends.
engine::Task obtainPicture(engine::Ref<maindata> md, PictureSources sources, engine::WebRequest& www,
                           engine::TexturePtr& out);

/// Gives the image a sprite of the whole picture with the pivot of the sprite it had before.
void showPicture(engine::Image& image, const engine::TexturePtr& picture);

} // namespace catalogue
