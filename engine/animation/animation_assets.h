#pragma once
// Controllers and clips as assets of scene files and bundles. A field of type
// std::shared_ptr<const AnimatorController> (or AnimationClip) is described by either
//   - a text: the path of a JSON file holding the controller (clip), relative to the folder of
//     the scene or bundle (an absolute path is taken as is), or
//   - an object: the controller (clip) itself, inline.
// A controller's "clips" array may hold, besides clip objects, texts: paths of clip files,
// relative to the controller file's folder (for an inline controller, to the scene's folder).
// A path of an imported model ("models/hero.glb", ".gltf") brings all the model's clips, named as
// in the model; a clip asset may name one of them: "models/hero.glb#Walk".
// A controller whose states name behaviour types the registry lacks, or give them unknown or
// wrong fields, is refused. Every error names the file and the place in it.

#include "engine/animation/animation_json.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Runtime;
class StateBehaviourRegistry;

/// The clips of an imported model file; throws std::exception when the file can't be read. The
/// render components install one as a runtime service.
struct ModelClipSource {
    std::function<std::vector<ClipPtr>(const std::string& file)> load;
};

/// Loads a controller from its description (see above). Throws AnimationLoadError.
/// `behaviours` (may be null) checks the behaviour descriptions; `models` (may be null) reads
/// the clips of model files.
ControllerPtr loadControllerAsset(const nlohmann::json& description, const std::string& baseFolder,
                                  const StateBehaviourRegistry* behaviours,
                                  const ModelClipSource* models = nullptr);
/// Loads a clip from its description (see above). Throws AnimationLoadError.
ClipPtr loadClipAsset(const nlohmann::json& description, const std::string& baseFolder,
                      const ModelClipSource* models = nullptr);

/// Registers both loaders with the runtime (installAnimation does this).
void registerAnimationAssetLoaders(Runtime& rt);

} // namespace engine
