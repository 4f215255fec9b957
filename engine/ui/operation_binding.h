#pragma once
// OperationBinding: a control's listener written in a scene file, an operation called by name on a
// target object. In a file:
//   "onClick": [ { "target": "MainData", "call": "maindata.openMenu", "args": [1] },
//                { "target": "MainData", "call": "maindata.viewContent", "args": [{"ref": "Canvas/Tile 3"}] }
//                ]
// `target` and {"ref": path} arguments are object paths from the top of the tree (copied with templates);
// "dynamic": true passes the control's new value (a drop-down's index, a scroll bar's value) as the
// only argument instead of `args`.

#include "engine/core/type_registry.h"
#include "engine/core/value.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {

struct OperationBinding {
    Ref<SceneObject> target;
    std::string call; ///< "type.operation"
    std::vector<Value> args;
    bool dynamic = false;

    /// Calls the operation. A missing target or a failing call is logged, naming `owner`, never thrown.
    void invoke(const std::string& owner, const std::optional<Value>& eventValue = std::nullopt) const;
};

/// Calls every binding in order (see OperationBinding::invoke).
void invokeAll(const std::vector<OperationBinding>& bindings, const std::string& owner,
               const std::optional<Value>& eventValue = std::nullopt);

template <> struct FieldTraits<OperationBinding> {
    static void read(const Json& j, OperationBinding& b, LoadContext& ctx);
    static Json write(const OperationBinding& b);
    static void copy(const OperationBinding& src, OperationBinding& dst, const RemapContext& m);
};

} // namespace engine
