/*
 * Small scene operations that the drag, preview and capture code share. They keep no state: tags
 * and names are looked up on each call, so the answers follow whatever was re-parented before. A
 * missing parent, child or component turns a call into a no-op.
 */
#include "composer/design_items.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "platform/engine.h"

namespace composer {

std::vector<engine::SceneObject*> designItems() {
    return engine::findAllWithTag("drag");
}

bool parentNamed(const engine::SceneObject& o, std::string_view name) {
    return o.parent() && o.parent()->name() == name;
}

void moveKeepingPlace(engine::SceneObject& item, engine::SceneObject* parent) {
    if (parent) item.transform().setParent(&parent->transform(), true);
}

void moveTo(engine::SceneObject& item, engine::SceneObject* parent, glm::vec2 anchored) {
    if (!parent) return;
    item.transform().setParent(&parent->transform(), true);
    // Set after the re-parenting, because an anchored position is relative to the parent and
    // keeping the world pose would overwrite an earlier value.
    if (auto* r = item.rectTransform()) r->setAnchoredPosition(anchored);
}

void showFrame(engine::SceneObject& item, bool on) {
    if (auto* frame = item.child(0)) frame->setActive(on);
}

void blockHits(engine::SceneObject& item, bool on) {
    if (auto* group = item.getComponent<engine::CanvasGroup>()) group->blocksRaycasts = on;
}

void showHint(bool on) {
    // Only the Text is switched, so enabling it does not activate a hidden hint object.
    if (auto* hint = engine::findIncludingInactive(kHint))
        if (auto* text = hint->getComponent<engine::Text>()) text->setEnabled(on);
}

void rewindList() {
    if (auto* view = engine::findIncludingInactive(kListView))
        if (auto* scroll = view->getComponent<engine::ScrollRect>(); scroll && scroll->horizontalScrollbar)
            scroll->horizontalScrollbar->setValue(0);
}

} // namespace composer
