#pragma once
// Controllers and clips as assets of scene files and bundles. A field of type
// std::shared_ptr<const AnimatorController> (or AnimationClip) is described by either
//   - a text: the path of a JSON file holding the controller (clip), relative to the folder of
//     the scene or bundle (an absolute path is taken as is), or
//   - an object: the controller (clip) itself, inline.
// A controller's "clips" array may hold, besides clip objects, texts: paths of clip files,
// relative to the controller file's folder (for an inline controller, to the scene's folder).
// A controller whose states name behaviour types the registry lacks, or give them unknown or
// wrong fields, is refused. Every error names the file and the place in it.

#include "engine/animation/animation_json.h"

#include <string>

namespace engine {

class Runtime;
class StateBehaviourRegistry;

/// Loads a controller from its description (see above). Throws AnimationLoadError.
/// `behaviours` (may be null) checks the behaviour descriptions.
ControllerPtr loadControllerAsset(const nlohmann::json& description, const std::string& baseFolder,
                                  const StateBehaviourRegistry* behaviours);
/// Loads a clip from its description (see above). Throws AnimationLoadError.
ClipPtr loadClipAsset(const nlohmann::json& description, const std::string& baseFolder);

/// Registers both loaders with the runtime (installAnimation does this).
void registerAnimationAssetLoaders(Runtime& rt);

} // namespace engine
