/*
 * Drags a picked design item between the list and the shirt with one or more pointers. The first
 * pointer lifts the item into tempParent, each move puts it at the mean of the pointers in
 * holding_, and the last release settles it: on the shirt its pose is stored for the preview,
 * elsewhere removeFromShirt resets it. While the item sits in the list, begin and drag events also
 * go to the scroll view `sr`. The item under pinch is shared through pinchzoomcreator::objZoom.
 */
#include "composer/drag_hendeler.h"

#include "composer/design_items.h"
#include "composer/pilih_object.h"
#include "interaction/demo_one.h"
#include "interaction/pinch_zoom.h"
#include "platform/engine.h"

#include <cmath>

namespace {

void setHolderTwist(engine::Transform* holder, bool on) {
    if (!holder) return;
    if (auto* twist = holder->object().getComponent<DemoOne>()) twist->setEnabled(on);
}

bool onScreen(glm::vec3 p) {
    // The upper bounds are exclusive: on a screen 1080 wide, x = 1079.5 is on it and x = 1080 is
    // off.
    return std::isfinite(p.x) && std::isfinite(p.y) && p.x >= 0 && p.y >= 0 &&
           p.x < static_cast<float>(engine::screenWidth()) &&
           p.y < static_cast<float>(engine::screenHeight());
}

} // namespace

void dragHendeler::onStart() {
    MD = maindata::find({});
}

bool dragHendeler::picked() const {
    return PO && PO->pilih;
}

bool dragHendeler::categoryShown() const {
    return PO && MD && PO->categori == MD->pilihcategory;
}

void dragHendeler::storeEnd() {
    const glm::vec3 p = transform().position();
    posEnd = {p.x, p.y};
    RotEnd = transform().eulerAngles();
}

void dragHendeler::clearEnd() {
    posEnd = glm::vec2(0);
    RotEnd = glm::vec3(0);
}

bool dragHendeler::lastHolder(int pointerId) const {
    // Also true when no pointer is recorded at all.
    return holding_.empty() || (holding_.size() == 1 && holding_.count(pointerId) == 1);
}

glm::vec2 dragHendeler::heldAt() const {
    glm::vec2 sum{0};
    for (const auto& [id, at] : holding_)
        sum += at;
    // Needs at least one entry in holding_, which onDrag adds just before the call. Pointers at
    // (100, 200) and (300, 400) give (200, 300).
    return sum / static_cast<float>(holding_.size());
}

void dragHendeler::onBeginDrag(engine::PointerEventData& e) {
    // Read before this pointer is added, otherwise the first finger would already count as a
    // second one and nothing would be lifted.
    const bool alreadyHeld = !holding_.empty();
    if (picked() && std::isfinite(e.position.x) && std::isfinite(e.position.y))
        holding_[e.pointerId] = e.position;
    if (picked() && !alreadyHeld) {
        itemBeingDragged = &object();
        startPosition = transform().position();
        startParent = transform().parent();
        // With its hits unblocked, the item lets the pointer reach what lies beneath it.
        composer::blockHits(object(), false);
        // The holder goes to the item first, so that a twist turns the item about its own centre.
        if (tempParent && tempParent->object().childCount() == 0) tempParent->setPosition(startPosition);
        if (tempParent) composer::moveKeepingPlace(object(), &tempParent->object());
        engine::Log::write("onbegindrag");
        if (delPopUp) delPopUp->setActive(true);
    }
    // Tested after the lift: an item moved to the holder no longer matches, so the list does not
    // scroll along with it.
    if (composer::parentNamed(object(), composer::kList) && sr) sr->onBeginDrag(e);
}

void dragHendeler::onDrag(engine::PointerEventData& e) {
    if (picked() && std::isfinite(e.position.x) && std::isfinite(e.position.y)) {
        holding_[e.pointerId] = e.position;
        const glm::vec3 p = transform().position();
        const glm::vec3 to{heldAt(), p.z};
        // Held alone, the item moves with its holder, which stays its centre of turning.
        if (tempParent && composer::parentNamed(object(), composer::kHolder) &&
            tempParent->object().childCount() == 1)
            tempParent->setPosition(tempParent->position() + (to - p));
        // After a holder shift the item is already here, as its child. With p = (100, 100) and a
        // target of (130, 90), the holder moves by (30, -10) and the item with it. In the other
        // cases this line does the whole move.
        transform().setPosition(to);
    }
    if (composer::parentNamed(object(), composer::kHolder)) {
        pinchzoomcreator::objZoom = &transform();
        setHolderTwist(tempParent.get(), true);
    }
    if (composer::parentNamed(object(), composer::kList) && sr) sr->onDrag(e);
}

void dragHendeler::onEndDrag(engine::PointerEventData& e) {
    engine::Log::write("gagal");
    // Removed before the test below, so that the last finger finds the map empty and goes on to
    // settle the item.
    holding_.erase(e.pointerId);
    if (!picked() || !holding_.empty()) return; // another finger still holds it
    itemBeingDragged.reset();
    composer::blockHits(object(), true);

    // Read at the end of the drag, so it shows whether the item is still in the holder or has a
    // new parent.
    engine::Transform* parent = transform().parent();
    if (parent && parent == startParent.get() &&
        parent->object().name().find(composer::kList) != std::string::npos && categoryShown())
        transform().setPosition(startPosition);
    // An item still in the holder returns to where it started if its category is shown and it lies
    // on the screen. Otherwise it stays there for removeFromShirt to send to the list.
    const bool untaken = parent && tempParent && parent == tempParent.get();
    if (untaken && categoryShown() && startParent && onScreen(transform().position()))
        composer::moveKeepingPlace(object(), &startParent->object());

    // Asks for the parent afresh, because the move above may have put the item back on the shirt.
    if (composer::parentNamed(object(), composer::kShirt)) {
        composer::showFrame(object(), false);
        pinchzoomcreator::objZoom.reset();
        storeEnd();
    } else {
        removeFromShirt();
    }
    if (delPopUp) delPopUp->setActive(false);
    engine::Log::write("onenddrag");
    // Only an empty holder is straightened, since turning it would turn an item still inside.
    if (tempParent && tempParent->object().childCount() == 0) {
        setHolderTwist(tempParent.get(), false);
        tempParent->setLocalEulerAngles(glm::vec3(0));
    }
}

// PO is used without a test here: onEndDrag arrives only after picked(), which requires it.
void dragHendeler::removeFromShirt() {
    composer::showFrame(object(), true);
    transform().setLocalScale(glm::vec3(1));
    transform().setLocalEulerAngles(glm::vec3(0));
    PO->pilih = false;
    pinchzoomcreator::objZoom.reset();
    // The shirt base is not part of this count, and the count stops at 0.
    if (MD && PO->categori != composer::kShirtBase && MD->pilihObjcategory > 0) MD->pilihObjcategory -= 1;
    // An item left in the drag holder (no drop target took it) goes back to the list, so the holder
    // never keeps an item and its twist.
    if (composer::parentNamed(object(), composer::kHolder))
        composer::moveKeepingPlace(object(), engine::findIncludingInactive(composer::kList));
    // Checked after the item has left the holder, so the hint returns only when no item remains on
    // the shirt.
    if (auto* shirt = engine::findIncludingInactive(composer::kShirt); shirt && shirt->childCount() == 0)
        composer::showHint(true);
    clearEnd();
    // Dragging is switched off and PO on together, so the item has to be picked again before the
    // next drag.
    setEnabled(false);
    PO->setEnabled(true);
    // Keeps an item of another category from showing up in the list now on view. Without MD no
    // category counts as shown, so the item is hidden too.
    if (!categoryShown()) object().setActive(false);
}
