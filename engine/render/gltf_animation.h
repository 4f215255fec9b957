#pragma once
// glTF animations as clips of the animator (glTF import internal).

#include "engine/render/gltf_accessors.h"
#include "engine/render/gltf_loader.h"

#include <vector>

namespace engine::gltf {

/// One clip per animation, named as it (or "Animation N"), its tracks' paths running from the
/// model's root object. `nodeIndex` maps the file's nodes to the scene's (-1: not in the scene,
/// its channels are dropped with a warning). Throws on a channel that reads outside its buffers,
/// names a missing node or sampler, or holds keys out of order or not finite.
std::vector<ClipPtr> readClips(const Accessors& acc, const std::vector<int>& nodeIndex, ModelScene& scene);

} // namespace engine::gltf
