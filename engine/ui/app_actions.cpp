/*
 * Hands each request to the current runtime: the first to its asset cache, the other two to its
 * app object.
 */
#include "engine/ui/app_actions.h"

#include "engine/core/runtime.h"
#include "engine/ui/asset_cache.h"
#include "engine/ui/ui_assets.h"

namespace engine {

std::size_t releaseUnusedAssets() {
    return assetCache(Runtime::current()).releaseUnused();
}

bool openUrl(const std::string& url) {
    return Runtime::current().app().openUrl(url);
}

void quitApplication() {
    Runtime::current().app().quit();
}

} // namespace engine
