#pragma once
// What reading a configured field needs (where it is read from, how references and assets are
// resolved), what copying one needs, and the errors of scene files and operations.

#include "engine/core/json_fwd.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class SceneObject;

/// A scene, template or bundle file that can't be loaded; the message names file, object and field.
struct SceneLoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
/// An operation called with the wrong arguments, or unknown.
struct OperationError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Where a value is being read from, and how references and assets are resolved.
struct LoadContext {
    std::string file;       ///< file name for messages
    std::string objectPath; ///< object being read
    std::string component;  ///< component type being read
    std::string field;      ///< field being read
    std::string baseFolder; ///< folder that relative asset paths start from

    /// Finds an object by path for a reference (null if none).
    std::function<SceneObject*(const std::string& path)> resolvePath;
    /// Finds an object template by name (null if none).
    std::function<SceneObject*(const std::string& name)> resolveTemplate;
    /// Loads an asset of a type from its description; returns null and sets error on failure.
    std::function<std::shared_ptr<void>(std::type_index, const Json&, std::string& error)> loadAsset;
    /// References are resolved after the whole tree exists; steps are queued here.
    std::vector<std::function<void()>>* deferred = nullptr;

    /// Throws SceneLoadError with the place: "file: object 'A/B', component 'c', field 'f': msg".
    [[noreturn]] void fail(const std::string& msg) const;
    std::string where() const;
};

/// Maps objects of an original tree to their copies while instantiating.
struct RemapContext {
    std::unordered_map<const SceneObject*, SceneObject*> objects;
    SceneObject* map(const SceneObject* o) const {
        auto it = objects.find(o);
        return it == objects.end() ? nullptr : it->second;
    }
};

} // namespace engine
