#pragma once
// AssetCache: assets loaded from files (textures, sprites, text styles) are kept here by what they
// were loaded from, so a picture named by ten tiles is decoded once. releaseUnused() drops every
// entry nothing else holds any more, the engine's "release assets no longer in use".

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

namespace engine {

class AssetCache {
  public:
    /// The cached asset of that type and key, or null.
    std::shared_ptr<void> find(std::type_index type, const std::string& key) const;
    void put(std::type_index type, const std::string& key, std::shared_ptr<void> asset);
    /// Drops entries only the cache still holds (repeated until none is left, so a sprite's texture
    /// goes with the sprite). Returns how many were dropped.
    std::size_t releaseUnused();
    std::size_t size() const { return entries_.size(); }
    void clear() { entries_.clear(); }

  private:
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> entries_;
};

} // namespace engine
