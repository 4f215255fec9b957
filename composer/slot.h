#pragma once
// slot: a drop target of the composer. It takes the item being dragged: with `emptySlot` always into
// `targetParent`; otherwise into `targetParent` while it is free (snapped to the parent's origin with
// `grup`), or into `posStart` when it holds more than `slotItem` children.

#include "engine/ui/pointer_events.h"

#include <cstdint>

class slot : public engine::Component, public engine::DropHandler {
  public:
    bool emptySlot = false;
    std::int32_t slotItem = 0;
    engine::Ref<engine::Transform> targetParent;
    bool grup = false;
    engine::Ref<engine::Transform> posStart;

    /// The first child when more than `slotItem` children are here, else none.
    engine::SceneObject* item() const;
    void onDrop(engine::PointerEventData& e) override;
};
