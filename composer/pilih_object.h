#pragma once
// pilihObject: a design item of the composer (tag "drag"). Tapping it in the list places it on the
// shirt (pilihObjectDrag), unless it is already there, the hub's touch timer says the touch is no tap,
// or three items that are not shirt bases are placed already (the limit pop-up shows). ResetObj sends
// every item back to the list and clears the design; gantiWarnabackground takes a colour button's
// colour as the design's background.
//
// A placed item sits under "SLotMarker" at anchored position (210, -150), twice its list size, with its
// list frame (first child) hidden; its dragHendeler is on and its pilihObject off until it goes back.

#include "engine/ui/image.h"
#include "hub/maindata.h"

class dragHendeler;

#include <string>
#include <vector>

class pilihObject : public engine::Component {
  public:
    bool pilih = false;   ///< placed on the shirt
    std::string categori; ///< "T-Shirt" marks a shirt base
    std::vector<engine::Ref<engine::SceneObject>> GO;
    static inline engine::Ref<maindata> MD;
    engine::Ref<engine::SceneObject> PopUp;
    engine::Ref<engine::Image> bgCrop;

    void onStart() override;

    /// The item's tap: places it on the shirt.
    void pilihObjectDrag();
    /// Every item back to the list; count 0, hint on, list rewound, white background, pop-up hidden.
    void ResetObj();
    /// The design's background takes the colour of `cl`.
    void gantiWarnabackground(engine::Image* cl);
    void ActivePopUp();
    void closePopUp();

  private:
    /// Every item into GO; the ones still in the list are marked not placed.
    void gatherItems();
    /// Moves this item onto the shirt at its place and size, its drag on.
    void placeOnShirt(dragHendeler* drag);
};
