#pragma once
// The models of an unpacked bundle as `vestro-bundle inspect` lists them: nodes (joints marked),
// skins, clips, triangles and what the runtime will not draw.

#include <ostream>
#include <string>
#include <vector>

namespace vestro::tools {

/// Reports every .glb/.gltf among `entries` (names inside `folder`); returns false when one can't be loaded.
bool reportModels(const std::string& folder, const std::vector<std::string>& entries, std::ostream& out);

} // namespace vestro::tools
