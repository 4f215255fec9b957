#pragma once
// Graphic: the base of what a UI layer shows (images, text labels). Only graphics take pointer hits:
// an object with no enabled graphic whose raycastTarget is set is transparent to the pointer.

#include "engine/core/component.h"

#include <glm/vec4.hpp>

namespace engine {

class Canvas;

class Graphic : public Component {
  public:
    glm::vec4 color{1.0f};
    /// Multiplies `color` when drawn; a control's state tint lives here so `color` stays the app's.
    glm::vec4 tint{1.0f};
    /// Takes pointer hits (and so blocks what lies beneath).
    bool raycastTarget = true;

    /// The root canvas this graphic is drawn on, or nullptr outside any canvas.
    Canvas* canvas() const;
};

} // namespace engine
