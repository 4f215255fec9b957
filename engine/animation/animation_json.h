#pragma once
// Loading clips and animator controllers from JSON (the format is in README.md). The same
// objects appear on their own in files or embedded in scene files and content bundles.
// Every error throws AnimationLoadError whose message names the source, the clip or controller
// and the layer, state, transition, curve, key or parameter at fault.

#include "engine/animation/animation_clip.h"
#include "engine/animation/animator_controller.h"

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

class AnimationLoadError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Clips by name that controllers may refer to besides their own inline "clips".
using ClipMap = std::unordered_map<std::string, ClipPtr>;

/// Reads one clip object; `source` names where it came from ("bundles/birds.zip: clips/pop.json").
ClipPtr loadAnimationClip(const nlohmann::json& clip, std::string_view source);
/// Reads a JSON file holding one clip object.
ClipPtr loadAnimationClipFile(const std::string& path);

/// Reads one controller object. States name clips from its "clips" array first, then `clips`.
ControllerPtr loadAnimatorController(const nlohmann::json& controller, std::string_view source,
                                     const ClipMap* clips = nullptr);
/// Reads a JSON file holding one controller object.
ControllerPtr loadAnimatorControllerFile(const std::string& path, const ClipMap* clips = nullptr);

/// Parses a whole file as JSON; the error names the file (and the line and column of a syntax error).
nlohmann::json readAnimationJsonFile(const std::string& path);

} // namespace engine
