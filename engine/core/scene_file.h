#pragma once
// Scene files: scenes and object templates as JSON data, loaded through the type registry.
//
//   { "name": "vestro",
//     "objects":   [ OBJECT, ... ],      the scene's top objects
//     "templates": [ OBJECT, ... ],      object templates, found by their name
//     "parts":     [ "catalogue.part.json", ... ] }
//   A part file holds more "objects" and "templates"; each of its top objects may say where it
//   goes with "parent": "Canvas/Menu 4" (a path in the scene). Parts let each feature keep its
//   screens in a file of its own.
//   OBJECT = { "name": "MainData", "tag": "Untagged", "layer": 0, "active": true,
//              "position": [x,y,z], "rotation": [x,y,z] (Euler degrees), "scale": [x,y,z],
//              "rect": { "anchorMin": [x,y], "anchorMax": [x,y], "pivot": [x,y],
//                        "anchoredPosition": [x,y], "size": [w,h] },          (UI objects)
//              "components": [ { "type": "maindata", "enabled": true, FIELD: VALUE, ... } ],
//              "children": [ OBJECT, ... ] }
// A reference field takes a path from the top of its tree ("Canvas/Menu 1"), {"template": "name"},
// or null. Every error names the file, the object path, the component and the field.

#include "engine/core/scene.h"
#include "engine/core/type_registry.h"

#include <memory>
#include <string>

namespace engine {

class Runtime;

struct SceneFile {
    /// How deep arrays and objects may nest in a scene or bundle file: far beyond real content, and
    /// shallow enough that building, copying and printing the values never exhausts the stack.
    static constexpr int kMaxNesting = 256;

    /// Parses the text of a scene, part or bundle manifest. Throws SceneLoadError (naming `label`)
    /// for text that is not JSON, numbers out of range and nesting deeper than kMaxNesting.
    static Json parseText(const std::string& text, const std::string& label);
    /// Loads a scene file into a new scene that is not live yet. Throws SceneLoadError.
    static std::unique_ptr<Scene> load(Runtime& rt, const std::string& path);
    /// Builds a scene (not live) from parsed JSON; `label` names the source in messages.
    static std::unique_ptr<Scene> fromJson(Runtime& rt, const Json& doc, const std::string& label,
                                           const std::string& baseFolder = "");
    /// Builds objects from a JSON array of OBJECTs under `parent` (a scene root or a template
    /// holder), resolving references within `parent`'s tree first, then `fallback` (may be null).
    /// Objects under a live scene root become active once all references are resolved.
    static void buildObjects(Runtime& rt, SceneObject& parent, const Json& objects, LoadContext ctx,
                             SceneObject* fallback = nullptr);
    /// Reads one field value into a component (the scenario player's "set"); references resolve in scene.
    static void setField(Runtime& rt, Component& c, const std::string& field, const Json& value);
};

/// Parses one text argument the way scripts write them: 3, 2.5, true, "text", or an object path.
Value parseValueText(Runtime& rt, const std::string& text);
/// Converts JSON to an operation argument: numbers, texts, booleans, {"ref": "path"}.
Value valueFromJson(Runtime& rt, const Json& j, SceneObject* pathRoot = nullptr);

/// Calls "type.operation" on the first component of that type on `target`.
/// Throws OperationError when there is no such component or operation, or the arguments don't fit.
Value callOperation(SceneObject& target, const std::string& typeDotOperation, const std::vector<Value>& args);

} // namespace engine
