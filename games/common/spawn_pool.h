#pragma once
// Spawned copies of a game's templates, taken again instead of made anew. A copy that is done is
// switched off by `despawn`; the next `spawn` of the same template under the same parent switches
// it on again, so steady play (a hazard a second, a shot a tap) makes no objects, bodies or
// colliders. A copy can be taken again at once: the physics world drops the contacts of its last
// time in play, and its body comes back at rest.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

namespace games {

/// On every copy `spawn` made: which template it copies and whether it is put away.
class SpawnedCopy : public engine::Component {
  public:
    const engine::SceneObject* source = nullptr;
    bool free = false; ///< despawned, waiting to be taken again
};

/// A switched-off copy of `prefab` under `parent` (the scene's top level for none), or a new one. Like
/// instantiate(), it comes as the template is: the caller places it and switches it on.
engine::SceneObject& spawn(const engine::SceneObject& prefab, engine::SceneObject* parent = nullptr);

/// Makes put-away copies of `prefab` under `parent` until `count` of them are there, in play or not:
/// a pool sized up front, so play that never needs more makes no copy.
void reserve(const engine::SceneObject& prefab, engine::SceneObject* parent, int count);

/// Switches a spawned copy off for the next spawn (and the copies spawned under it with it);
/// an object `spawn` did not make is destroyed.
void despawn(engine::SceneObject& o);

/// False for an object on its way out: being destroyed, or despawned.
bool inPlay(const engine::SceneObject& o);

} // namespace games
