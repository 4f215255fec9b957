#pragma once
// The JSON value type by name only, for headers that pass it along without looking inside;
// files that read or build JSON include <nlohmann/json.hpp> (or type_registry.h, scene_file.h).

#include <nlohmann/json_fwd.hpp>

namespace engine {

using Json = nlohmann::json;

} // namespace engine
