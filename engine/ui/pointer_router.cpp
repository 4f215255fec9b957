/*
 * Turns each frame's touches or mouse state into press, move and release steps, which send the UI
 * events. pointers_ holds one entry for each pointer that is down, keyed by finger id or -1 for
 * the mouse: press() fills it, move() updates it and release() ends it just before it is erased.
 * The drag target is chosen at the press and kept for the whole gesture, while hit follows the
 * pointer.
 */
#include "engine/ui/pointer_router.h"

#include "engine/core/input.h"
#include "engine/ui/ui_tree.h"

#include <glm/geometric.hpp>

#include <set>

namespace engine {

namespace {
// An empty target is skipped, so callers need no check of their own.
template <class H, class F> void sendTo(const Ref<SceneObject>& target, F&& fn) {
    if (SceneObject* o = target.get()) sendToObject<H>(*o, fn);
}
} // namespace

void PointerRouter::process(const Input& input, const UiTree& tree) {
    std::set<int> seen;
    // While touches are reported the mouse is not read, and a mouse press still open is cancelled
    // by the last loop.
    if (input.touchCount() > 0) {
        for (const Touch& t : input.touches()) {
            seen.insert(t.fingerId);
            SceneObject* hit = tree.hitTest(t.position);
            auto it = pointers_.find(t.fingerId);
            if (it != pointers_.end() && t.phase == TouchPhase::Began) {
                release(it->second, nullptr, true); // a finger id reused before its end reached us
                pointers_.erase(it);
                it = pointers_.end();
            }
            if (it == pointers_.end()) {
                // A finger first seen as Ended is still pressed and then released below, so a very
                // short tap can click; a cancelled one is dropped.
                if (t.phase == TouchPhase::Cancelled) continue;
                PointerEventData fresh;
                fresh.pointerId = t.fingerId;
                it = pointers_.emplace(t.fingerId, fresh).first;
                press(it->second, t.position, hit);
            }
            PointerEventData& p = it->second;
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Cancelled) {
                p.delta = t.position - p.position;
                p.position = t.position;
                release(p, hit, t.phase == TouchPhase::Cancelled);
                pointers_.erase(t.fingerId);
            } else {
                move(p, t.position, hit);
            }
        }
    } else {
        glm::vec2 pos = input.pointerPosition();
        SceneObject* hit = (input.pointerWentDown() || input.pointerHeld() || input.pointerWentUp())
                               ? tree.hitTest(pos)
                               : nullptr;
        if (input.pointerWentDown()) {
            PointerEventData& p = pointers_[-1];
            p = PointerEventData{};
            press(p, pos, hit);
        }
        auto it = pointers_.find(-1);
        if (it != pointers_.end()) {
            seen.insert(-1);
            // A button no longer held ends the press even without an up event. Down and up in one
            // frame give press() and then release(), with no move() between.
            if (input.pointerWentUp() || !input.pointerHeld()) {
                it->second.delta = pos - it->second.position;
                it->second.position = pos;
                release(it->second, hit, false);
                pointers_.erase(it);
            } else {
                move(it->second, pos, hit);
            }
        }
    }
    // A pointer that vanished without an end (input cleared) ends without a click.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        release(it->second, nullptr, true);
        it = pointers_.erase(it);
    }
}

void PointerRouter::press(PointerEventData& p, glm::vec2 pos, SceneObject* hit) {
    p.position = p.pressPosition = pos;
    p.delta = {0, 0};
    p.hit = Ref<SceneObject>(hit);
    p.rawPressed = Ref<SceneObject>(hit);
    p.eligibleForClick = true;
    SceneObject* downTarget = findHandlerUpwards<PointerDownHandler>(hit);
    // Sent before pressed and dragged are filled in, so the handler finds both empty.
    if (downTarget)
        sendToObject<PointerDownHandler>(*downTarget, [&](PointerDownHandler& h) { h.onUiPointerDown(p); });
    p.pressed = Ref<SceneObject>(downTarget ? downTarget : findHandlerUpwards<PointerClickHandler>(hit));
    p.dragged = Ref<SceneObject>(findHandlerUpwards<DragHandler>(hit));
    sendTo<InitializePotentialDragHandler>(
        p.dragged, [&](InitializePotentialDragHandler& h) { h.onInitializePotentialDrag(p); });
}

void PointerRouter::move(PointerEventData& p, glm::vec2 pos, SceneObject* hit) {
    p.delta = pos - p.position;
    p.position = pos;
    p.hit = Ref<SceneObject>(hit);
    if (!p.dragged) return;
    // Measured from the press point, so slow movement adds up: a threshold of 10 is reached going
    // from (100, 100) to (106, 108).
    if (!p.dragging && glm::length(pos - p.pressPosition) >= dragThreshold) {
        p.dragging = true;
        sendTo<BeginDragHandler>(p.dragged, [&](BeginDragHandler& h) { h.onBeginDrag(p); });
        // A drag is never a click. A pressed control other than the dragged one is let go at once, so a
        // button in a scroll view stops looking pressed while the view scrolls.
        p.eligibleForClick = false;
        if (p.pressed && p.pressed.get() != p.dragged.get()) {
            sendTo<PointerUpHandler>(p.pressed, [&](PointerUpHandler& h) { h.onUiPointerUp(p); });
            p.pressed.reset();
        }
    }
    // The move that starts a drag can also send onDrag; a resting pointer sends none.
    if (p.dragging && p.delta != glm::vec2(0))
        sendTo<DragHandler>(p.dragged, [&](DragHandler& h) { h.onDrag(p); });
}

void PointerRouter::release(PointerEventData& p, SceneObject* hit, bool cancelled) {
    p.hit = Ref<SceneObject>(hit);
    sendTo<PointerUpHandler>(p.pressed, [&](PointerUpHandler& h) { h.onUiPointerUp(p); });
    // The click handler found at the release must be on the pressed object: a down handler on a
    // child with the click handler only on its parent gives no click. pressed is tested here
    // because the up handler has just run and may have changed things.
    if (!cancelled && p.eligibleForClick && p.pressed) {
        SceneObject* clickTarget = findHandlerUpwards<PointerClickHandler>(hit);
        if (clickTarget && clickTarget == p.pressed.get())
            sendToObject<PointerClickHandler>(*clickTarget,
                                              [&](PointerClickHandler& h) { h.onPointerClick(p); });
    }
    if (p.dragging && !cancelled) {
        if (SceneObject* dropTarget = findHandlerUpwards<DropHandler>(hit))
            sendToObject<DropHandler>(*dropTarget, [&](DropHandler& h) { h.onDrop(p); });
    }
    // Also sent on a cancel, unlike the drop, so the dragged object can finish.
    if (p.dragging) sendTo<EndDragHandler>(p.dragged, [&](EndDragHandler& h) { h.onEndDrag(p); });
    p.pressed.reset();
    p.dragging = false;
}

// The returned address is good only until the entry is erased after its release.
const PointerEventData* PointerRouter::pointer(int id) const {
    auto it = pointers_.find(id);
    return it == pointers_.end() ? nullptr : &it->second;
}

// Answers for where the press began, not where the pointer is now; false for a pointer that is not
// down.
bool PointerRouter::isPointerOverUi(int id) const {
    const PointerEventData* p = pointer(id);
    return p && p->rawPressed;
}

void PointerRouter::cancelAll() {
    // Sends the up and end-drag events, but no click or drop.
    for (auto& [id, p] : pointers_)
        release(p, nullptr, true);
    pointers_.clear();
}

} // namespace engine
