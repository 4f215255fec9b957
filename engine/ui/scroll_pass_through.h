#pragma once
// ScrollPassThrough: put on an item inside a scroll view that takes hits itself (a tile, a button):
// drags that start on it scroll the nearest scroll view above it instead of stopping at the item.

#include "engine/ui/pointer_events.h"

namespace engine {

class ScrollPassThrough : public Component,
                          public BeginDragHandler,
                          public DragHandler,
                          public EndDragHandler {
  public:
    void onBeginDrag(PointerEventData& e) override;
    void onDrag(PointerEventData& e) override;
    void onEndDrag(PointerEventData& e) override;
};

} // namespace engine
