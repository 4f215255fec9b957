#pragma once
// Catalogue loaders and the detail viewer are short-lived copies of the hub's templates; each new
// one takes the place of its predecessor under a holder, so only the newest ever fills the screen.

#include "hub/maindata.h"

#include <string>

namespace catalogue {

/// Destroys every other child of `holder` named `name` (ending its tasks), then moves `self` to the
/// holder's first place under that name. Without a holder `self` stays where it is, renamed.
void takeSlot(engine::SceneObject& self, engine::Transform* holder, const std::string& name);

} // namespace catalogue
