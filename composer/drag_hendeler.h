#pragma once
// dragHendeler: drags a placed design item (enabled only while the item is on the shirt). A drag
// lifts the item into "TempParent" (the drag holder) where a pinch resizes it (pinchzoomcreator's
// objZoom) and a twist turns the holder with it (its DemoOne); the item follows the finger. The drop
// decides: under "SLotMarker" it stays on the shirt, keeping the place, size and angle it has now
// (posEnd, RotEnd: what the 3D preview reads); anywhere else it goes back to the list. An item
// dropped outside every drop target returns to its former parent where it was dropped, unless it was
// dropped off the screen or its category is not the one the list shows: then it goes back to the list.
// Two fingers may hold the item (both pressed on it, as with the desktop's Ctrl aid): it stays
// between them while they pinch and twist, and the drop is the last finger's.

#include "engine/ui/pointer_events.h"
#include "engine/ui/scroll_rect.h"
#include "hub/maindata.h"

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <map>

class pilihObject;

class dragHendeler : public engine::Component,
                     public engine::BeginDragHandler,
                     public engine::DragHandler,
                     public engine::EndDragHandler {
  public:
    static inline engine::Ref<engine::SceneObject> itemBeingDragged;
    glm::vec3 startPosition{0};
    engine::Ref<pilihObject> PO;
    engine::Ref<maindata> MD;
    engine::Ref<engine::Transform> startParent;
    engine::Ref<engine::SceneObject> delPopUp;
    engine::Ref<engine::Transform> tempParent;
    engine::Ref<engine::ScrollRect> sr;
    glm::vec2 posEnd{0}; ///< final screen position on the shirt; (0, 0) off the shirt
    glm::vec3 RotEnd{0}; ///< final rotation angles on the shirt; (0, 0, 0) off the shirt

    void onStart() override;
    void onBeginDrag(engine::PointerEventData& e) override;
    void onDrag(engine::PointerEventData& e) override;
    void onEndDrag(engine::PointerEventData& e) override;
    void onDisable() override { holding_.clear(); }

    /// True unless other fingers than this pointer still hold the item (drop targets act only then).
    bool lastHolder(int pointerId) const;

    /// posEnd and RotEnd from the item's world pose now.
    void storeEnd();
    /// posEnd and RotEnd back to zero.
    void clearEnd();

  private:
    bool picked() const;
    bool categoryShown() const;
    void removeFromShirt();
    /// Where the holding fingers put the item: their middle.
    glm::vec2 heldAt() const;

    std::map<int, glm::vec2> holding_; ///< pointer id -> its position, of the fingers dragging the item
};
