/*
 * Finds a graphic's canvas by walking up from its own object.
 */
#include "engine/ui/graphic.h"

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"

namespace engine {

Canvas* Graphic::canvas() const {
    Canvas* found = nullptr;
    // No early exit: a higher canvas replaces a nested one.
    for (SceneObject* o = &object(); o; o = o->parent())
        if (Canvas* c = o->getComponent<Canvas>()) found = c;
    return found;
}

} // namespace engine
