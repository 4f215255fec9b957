#pragma once
// Selectable: the base of controls the user operates (buttons, drop-downs, scroll bars).

#include "engine/core/component.h"

namespace engine {

class Selectable : public Component {
  public:
    bool interactable = true;
    /// Reacts now: interactable, enabled, active, and no canvas group above says otherwise.
    bool isInteractable() const;
};

} // namespace engine
