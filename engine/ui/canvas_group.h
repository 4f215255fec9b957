#pragma once
// CanvasGroup: settings for a whole sub-tree of a UI layer: its opacity, whether it takes pointer hits
// and whether its controls react. Groups multiply down the tree unless one ignores its parents.

#include "engine/core/component.h"

namespace engine {

class SceneObject;

class CanvasGroup : public Component {
  public:
    float alpha = 1.0f;
    /// Controls below react to the pointer.
    bool interactable = true;
    /// Graphics below take pointer hits; off lets hits fall through to what lies beneath.
    bool blocksRaycasts = true;
    /// Groups above this one have no say below it.
    bool ignoreParentGroups = false;
};

/// What the enabled canvas groups on `object` and above allow for it.
struct GroupState {
    float alpha = 1.0f;
    bool interactable = true;
    bool blocksRaycasts = true;
};
GroupState groupStateOf(const SceneObject& object);

} // namespace engine
