#pragma once
// The "model" key of an object in a scene file or bundle: an imported model (a glTF scene) whose
// nodes become child objects. The render components install the service that builds them; the
// core only knows where to call it. Without the service a "model" is a load error.

#include "engine/core/type_registry.h"

#include <functional>
#include <string>

namespace engine {

class SceneObject;

struct SceneModelBuilder {
    /// Adds a child object named `name` under `parent` (not running yet) and returns it.
    using MakeChild = std::function<SceneObject&(SceneObject& parent, const std::string& name)>;
    /// Builds the objects of the model that `description` names under `object`; throws
    /// SceneLoadError (through ctx.fail) when the model can't be loaded.
    std::function<void(SceneObject& object, const Json& description, LoadContext& ctx,
                       const MakeChild& makeChild)>
        build;
};

} // namespace engine
