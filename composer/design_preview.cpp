/*
 * Swaps the composer between its 2D view and the 3D preview. previewBaju poses the 3D holders from
 * the posEnd and RotEnd that dragHendeler stores when an item is dropped on the shirt, and
 * previewBajuClose undoes it.
 */
#include "composer/design_preview.h"

#include "composer/design_items.h"
#include "composer/drag_hendeler.h"
#include "engine/ui/canvas.h"
#include "platform/engine.h"

#include <algorithm>

void previewImg::show(std::size_t i, bool on) {
    // Positions past the end and null entries are ignored, so a short list is allowed.
    if (i < obj.size() && obj[i]) obj[i]->setActive(on);
}

void previewImg::previewBaju() {
    show(0, false);
    show(1, true);
    show(2, true);
    if (!cam) {
        engine::Log::write("previewImg on '" + object().path() + "': 'cam' is not set");
        return;
    }
    cam->setEnabled(true);
    // Entries without a partner in the other list are left out.
    const std::size_t n = std::min(trans2d.size(), trans3d.size());
    for (std::size_t i = 0; i < n; ++i) {
        engine::Transform* item = trans2d[i].get();
        engine::Transform* counterpart = trans3d[i].get();
        if (!item || !counterpart || !composer::parentNamed(item->object(), composer::kShirt)) continue;
        engine::Transform* holder = counterpart->parent();
        auto* drag = item->object().getComponent<dragHendeler>();
        if (!holder || !drag) continue;
        const glm::vec3 p = cam->screenToWorldPoint({drag->posEnd.x, drag->posEnd.y, 0});
        // A world point of (3, -2) puts the holder at (1.5, -1, 0), and an item scale of 1.5
        // becomes 0.75.
        holder->setPosition({p.x / 2, p.y / 2, 0});
        holder->setLocalScale(item->localScale() / 2.0f);
        const glm::vec3 turned = cam->screenToWorldPoint(drag->RotEnd);
        holder->setLocalEulerAngles({0, 0, turned.z});
        holder->object().setActive(true);
    }
}

void previewImg::previewBajuClose() {
    show(0, true);
    show(1, false);
    show(2, false);
    if (cam) cam->setEnabled(false);
    for (auto& counterpart : trans3d) {
        engine::Transform* holder = counterpart ? counterpart->parent() : nullptr;
        if (!holder) continue;
        // Clears the pose, so an item taken off the shirt later leaves nothing behind for the next
        // preview.
        holder->resetLocalPose();
        holder->object().setActive(false);
    }
}

void previewImg::onFrame() {
    if (obj.size() < 3 || !obj[2]) return;
    engine::SceneObject* first = obj[2]->child(0);
    if (!first) return;
    if (auto* canvas = first->getComponent<engine::Canvas>())
        canvas->scaleFactor = first->transform().localScale().x * static_cast<float>(engine::screenHeight());
}
