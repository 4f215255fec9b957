#pragma once
// Asset loaders for scene and bundle files (paths relative to the scene or bundle folder):
//   Mesh      "models/shirt.gltf" (or .glb): every triangle part of the model's scene, placed by its
//             node tree, in one mesh; or {"path": "models/shirt.glb", "node": "Body"} for the parts of
//             one node. glTF is right-handed, the scene left-handed: x is mirrored on the way in, so
//             a model looks the same as in the tool that made it.
//   Material  "materials/shirt.json" (a file holding the object below) or the object itself:
//             {"mainTexture": "pics/shirt.png", "color": [r, g, b, a], "offset": [u, v],
//              "scale": [u, v], "lit": true, "doubleSided": false}; every key is optional.

#include "engine/render/gltf_loader.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

#include <nlohmann/json.hpp>

#include <string>

namespace engine {

class Runtime;

/// Installs the Mesh and Material loaders (loaded assets are shared through the runtime's asset
/// cache; a mesh's file is read as a model asset, model_objects.h, so once for all its nodes).
void installRenderAssetLoaders(Runtime& rt);
/// The parts of a glTF file as one left-handed mesh (of node `node` only, unless empty); null with
/// `error` naming the file when it can't be read.
MeshPtr loadMeshFile(const std::string& path, const std::string& node, std::string& error);
/// The same from a model already read from `path` (which names it in messages).
MeshPtr meshOfModel(const ModelScene& model, const std::string& path, const std::string& node,
                    std::string& error);
/// A material from its JSON description; texture paths start at `baseFolder`. Null with `error` set.
MaterialPtr loadMaterial(const nlohmann::json& description, const std::string& baseFolder,
                         std::string& error);

} // namespace engine
