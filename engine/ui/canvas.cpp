/*
 * Works out a canvas's scale from the screen size and writes the matching size, scale and position
 * into its rectangle. The size is in canvas units, so size times scale gives back the screen in
 * pixels.
 */
#include "engine/ui/canvas.h"

#include "engine/core/scene_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Canvas::scaleFor(glm::vec2 screen) const {
    if (referenceResolution.x > 0 && referenceResolution.y > 0 && screen.x > 0 && screen.y > 0) {
        // Blending in log space keeps a 2x-wide, 0.5x-high screen at scale 1 for a half-half match.
        float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        // With reference 800x600, screen 1600x600 and match 0.5, lw is 1 and lh is 0, so the scale
        // is 2^0.5, about 1.41.
        float lw = std::log2(screen.x / referenceResolution.x);
        float lh = std::log2(screen.y / referenceResolution.y);
        return std::exp2(lw + (lh - lw) * m);
    }
    return scaleFactor > 0 ? scaleFactor : 1.0f;
}

void Canvas::refresh(glm::vec2 screen) {
    RectTransform& r = object().makeRect();
    applied_ = scaleFor(screen);
    glm::vec2 size = screen / applied_;
    // The setters run only on a difference, so an unchanged screen leaves the transform alone.
    if (r.size() != size) r.setRootSize(size);
    glm::vec3 scale(applied_, applied_, applied_);
    if (r.localScale() != scale) r.setLocalScale(scale);
    glm::vec3 pos(r.pivot() * screen, 0.0f);
    if (r.position() != pos) r.setPosition(pos);
    if (r.rotation() != glm::quat(1, 0, 0, 0)) r.setRotation(glm::quat(1, 0, 0, 0));
}

// Disabled canvases above do not count.
bool Canvas::isRoot() const {
    for (SceneObject* p = object().parent(); p; p = p->parent())
        for (Canvas* c : p->getComponents<Canvas>())
            if (c->enabled()) return false;
    return true;
}

} // namespace engine
