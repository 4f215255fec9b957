/*
 * Moves design items between the list and the shirt and keeps the number of placed designs in the
 * shared maindata. A tap passes the guards, refreshes the item list, raises the count and then
 * places the item, handing control from this component to the item's dragHendeler. A reset walks
 * over every item, undoes that handover and sets the count back to zero.
 */
#include "composer/pilih_object.h"

#include "composer/design_items.h"
#include "composer/drag_hendeler.h"
#include "platform/engine.h"

void pilihObject::onStart() {
    if (!MD) MD = maindata::find({});
}

void pilihObject::pilihObjectDrag() {
    if (pilih || maindata::touchCount >= 0.02f) return;
    if (!MD) MD = maindata::find({});
    if (!MD) {
        engine::Log::write("pilihObject on '" + object().path() + "': no maindata on \"MainData\"");
        return;
    }
    // The limit is on designs: shirt bases do not count against it, so they are never refused.
    if (categori != composer::kShirtBase && MD->pilihObjcategory >= 3) {
        // Counts 0, 1 and 2 let a design through; at 3 the tap ends here with nothing changed.
        ActivePopUp();
        return;
    }
    // Must run before pilih is set: this item is still in the list, so gathering would clear its
    // mark again.
    gatherItems();
    if (categori != composer::kShirtBase) MD->pilihObjcategory += 1;

    pilih = true;
    auto* drag = getComponent<dragHendeler>();
    if (drag) drag->setEnabled(true);
    composer::blockHits(object(), false);
    composer::showHint(false);
    placeOnShirt(drag);
    setEnabled(false);
}

void pilihObject::gatherItems() {
    GO.clear();
    for (auto* item : composer::designItems()) {
        GO.emplace_back(item);
        // Being under the list decides, not the old mark, so an item that came back by another way
        // can be tapped again. Items elsewhere keep their mark.
        if (composer::parentNamed(*item, composer::kList))
            if (auto* p = item->getComponent<pilihObject>()) p->pilih = false;
    }
}

void pilihObject::placeOnShirt(dragHendeler* drag) {
    composer::moveTo(object(), engine::findIncludingInactive(composer::kHolder), {0, 0});
    composer::moveTo(object(), engine::findIncludingInactive(composer::kShirt), {210, -150});
    composer::showFrame(object(), false);
    transform().setLocalScale(glm::vec3(2));
    if (auto* r = object().rectTransform()) r->setAnchoredPosition({210, -150});
    if (categori == composer::kShirtBase) {
        // A shirt base covers the whole shirt, behind the designs already placed.
        transform().setLocalScale(glm::vec3(4));
        if (auto* r = object().rectTransform()) r->setAnchoredPosition({210, -220});
        // The first sibling is drawn first, so the designs stay visible over the base.
        object().setSiblingIndex(0);
    }
    composer::blockHits(object(), true);
    // Comes last because storeEnd reads the world pose, which the parent, scale and position set
    // above all change.
    if (drag) drag->storeEnd();
}

namespace {

// One item back in the list as it first was: framed, list size, upright, its drag off; shown when
// it belongs to the category on show.
void returnToList(engine::SceneObject& item, engine::SceneObject* holder, engine::SceneObject* list,
                  const std::string& shown) {
    // Hidden while it is moved and rescaled; the last line alone decides whether it shows again.
    item.setActive(false);
    auto* p = item.getComponent<pilihObject>();
    composer::blockHits(item, false);
    composer::moveTo(item, holder, {0, 0});
    composer::moveTo(item, list, {0, 0});
    composer::showFrame(item, true);
    item.transform().setLocalScale(glm::vec3(1));
    composer::blockHits(item, true);
    if (auto* drag = item.getComponent<dragHendeler>()) {
        // Switching the drag off also makes it forget the fingers holding the item, through its
        // onDisable.
        drag->setEnabled(false);
        drag->clearEnd();
    }
    item.transform().setLocalEulerAngles(glm::vec3(0));
    if (p) {
        p->pilih = false;
        p->setEnabled(true);
    }
    // An item without a pilihObject has no category to compare and stays hidden.
    item.setActive(p && p->categori == shown);
}

} // namespace

void pilihObject::ResetObj() {
    // Without maindata the shown category is empty, so items that have a category all end up
    // hidden.
    const std::string shown = MD ? MD->pilihcategory : std::string();
    engine::SceneObject* holder = engine::findIncludingInactive(composer::kHolder);
    engine::SceneObject* list = engine::findIncludingInactive(composer::kList);
    GO.clear();
    for (auto* item : composer::designItems()) {
        GO.emplace_back(item);
        returnToList(*item, holder, list, shown);
    }
    if (MD) MD->pilihObjcategory = 0;
    composer::showHint(true);
    composer::rewindList();
    if (bgCrop) bgCrop->color = glm::vec4(1);
    if (PopUp) PopUp->setActive(false);
}

void pilihObject::gantiWarnabackground(engine::Image* cl) {
    if (cl && bgCrop) bgCrop->color = cl->color;
}

void pilihObject::ActivePopUp() {
    if (PopUp) PopUp->setActive(true);
}

void pilihObject::closePopUp() {
    if (PopUp) PopUp->setActive(false);
}
