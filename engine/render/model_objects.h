#pragma once
// Imported models as scene objects. Every node of a model's scene becomes an object named as the
// node, with its local pose; a node that draws gets a MeshRenderer per primitive (a
// SkinnedMeshRenderer, its bones the joint objects, when the node has a skin). The model's root
// object is the object the model is placed on; clip paths start there, so an Animator on it plays
// the model's clips.
//
// In a scene file or bundle:
//   { "name": "Hero", "model": "models/hero.glb",
//     "components": [ { "type": "Animator", "controller": "hero.controller.json" } ],
//     "children": [ { "name": "Head", "components": [ ... ] } ] }
// A child named as one of the model's nodes (found anywhere below, depth first) adds its
// components, pose and children to that node's object instead of becoming a new object.
// "model" is a path (relative to the file's folder) or {"path": "models/hero.glb"}.

#include "engine/core/asset_preparation.h"
#include "engine/core/scene_model.h"
#include "engine/render/gltf_loader.h"

namespace engine {

class Runtime;
class SceneObject;

/// Builds the model's node objects under `root` through `makeChild` (scene loading's way of adding
/// objects that do not run yet). Component types come from the runtime's registry.
void buildModelObjects(Runtime& rt, SceneObject& root, const ModelScene& model,
                       const SceneModelBuilder::MakeChild& makeChild);
/// Places a model in the active scene under `parent` (null: at the top) as a new object named
/// `name`, running at once.
SceneObject& instantiateModel(Runtime& rt, const ModelScene& model, const std::string& name,
                              SceneObject* parent = nullptr);
/// The first object of that name at or below `root`, depth first (a model's node), or null.
SceneObject* findNode(SceneObject& root, std::string_view name);

/// The model in that file (a normal path), read once per runtime: from the asset cache, where a
/// bundle's worker may have put it decoded. Throws std::runtime_error naming the file and the fault.
ModelScenePtr modelAsset(Runtime& rt, const std::string& file);

/// Decodes every model (.glb, .gltf) in `folder` and below, on any thread; the result, called on the
/// main thread, puts them in the runtime's asset cache, so that building the objects that name them
/// reads nothing. Models that can't be read are left out (their load reports the fault). Null when
/// there are none.
AssetPreparation::Adopt decodeModelsIn(const std::string& folder);

/// Installs the ModelScene asset loader, the "model" key of scene files and the decoding step of
/// AssetPreparation (installRenderComponents calls it).
void installModelObjects(Runtime& rt);

} // namespace engine
