/*
 * Hands each drag callback, with the same event object, to a handler of the same kind above the
 * item, so that an ancestor does the scrolling.
 */
#include "engine/ui/scroll_pass_through.h"

namespace engine {

void ScrollPassThrough::onBeginDrag(PointerEventData& e) {
    passToParent<BeginDragHandler>(*this, [&](BeginDragHandler& h) { h.onBeginDrag(e); });
}

void ScrollPassThrough::onDrag(PointerEventData& e) {
    passToParent<DragHandler>(*this, [&](DragHandler& h) { h.onDrag(e); });
}

void ScrollPassThrough::onEndDrag(PointerEventData& e) {
    passToParent<EndDragHandler>(*this, [&](EndDragHandler& h) { h.onEndDrag(e); });
}

} // namespace engine
