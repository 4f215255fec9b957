#pragma once
// Asset loaders for scene files, kept in the runtime's AssetCache:
//   Texture2D  "pics/x.png" or {"path": "pics/x.png"}   a PNG or JPEG file, relative to the scene folder
//   Sprite     "pics/x.png" (the whole picture) or
//              {"texture": "pics/x.png", "rect": [x, y, w, h], "pivot": [px, py]}   rect in pixels
//              (origin bottom-left, default the whole picture), pivot 0..1 (default 0.5, 0.5)
//   TextStyle  "arabic" (the shared style of that name) or {"name": "arabic", "fontSize": 30,
//              "fontStyle": "bold"}; labels naming the same style share one instance

#include "engine/image/texture.h"

#include <string>

namespace engine {

class Runtime;
class AssetCache;

/// Installs the cache (as a runtime service) and the three loaders.
void installUiAssetLoaders(Runtime& rt);
/// The runtime's asset cache (installed on first use).
AssetCache& assetCache(Runtime& rt);
/// Loads a PNG or JPEG file into a texture, or returns null with `error` naming the file.
TexturePtr loadTextureFile(const std::string& path, std::string& error);

} // namespace engine
