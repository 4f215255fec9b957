#pragma once
// Value: an argument or result of an operation called by name (buttons, animation events,
// scenario scripts): nothing, bool, integer, number, text or a scene object.

#include "engine/core/object.h"

#include <cstdint>
#include <string>
#include <variant>

namespace engine {

class SceneObject;

using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string, Ref<SceneObject>>;

/// A readable form for logs and error messages: 3, 2.5, "text", true, /Path/To/Object, (none).
std::string describe(const Value& v);

} // namespace engine
