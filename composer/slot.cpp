/*
 * Decides where a dropped item goes, using the item that dragHendeler publishes as being dragged.
 * The drop either reparents that item or leaves it where it is when the needed target is not set.
 */
#include "composer/slot.h"

#include "composer/design_items.h"
#include "composer/drag_hendeler.h"
#include "platform/engine.h"

engine::SceneObject* slot::item() const {
    // Counts this object's own children, not those of targetParent. With slotItem 1, one child
    // still leaves the slot free and a second fills it.
    return object().childCount() > slotItem ? object().child(0) : nullptr;
}

void slot::onDrop(engine::PointerEventData& e) {
    engine::SceneObject* dragged = dragHendeler::itemBeingDragged.get();
    if (!dragged) return;
    // Of two fingers holding the item, the first lifted drops nothing: the other still holds it.
    if (auto* drag = dragged->getComponent<dragHendeler>(); drag && !drag->lastHolder(e.pointerId)) return;
    if (emptySlot || !item()) {
        if (!targetParent) return;
        composer::moveKeepingPlace(*dragged, &targetParent->object());
        if (!emptySlot && grup) dragged->transform().setLocalPosition(glm::vec3(0));
        return;
    }
    engine::Log::write(object().name());
    if (posStart) composer::moveKeepingPlace(*dragged, &posStart->object());
}
