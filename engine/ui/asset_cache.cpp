/*
 * Holds shared pointers under a pair of asset type and key, and uses their reference counts to
 * find the entries that nothing outside the map holds.
 */
#include "engine/ui/asset_cache.h"

namespace engine {

std::shared_ptr<void> AssetCache::find(std::type_index type, const std::string& key) const {
    auto it = entries_.find({type, key});
    return it == entries_.end() ? nullptr : it->second;
}

void AssetCache::put(std::type_index type, const std::string& key, std::shared_ptr<void> asset) {
    entries_[{type, key}] = std::move(asset);
}

std::size_t AssetCache::releaseUnused() {
    std::size_t dropped = 0;
    for (bool again = true; again;) {
        again = false;
        for (auto it = entries_.begin(); it != entries_.end();) {
            // A count of 1 is the map's own share. Erasing a sprite can free a texture the loop
            // has already passed, hence another round after each drop.
            if (it->second.use_count() == 1) {
                it = entries_.erase(it);
                ++dropped;
                again = true;
            } else {
                ++it;
            }
        }
    }
    return dropped;
}

} // namespace engine
