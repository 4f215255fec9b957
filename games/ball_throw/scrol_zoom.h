#pragma once
// scrolZoom: the centre zone of the character list. The card whose 2D collider enters it is chosen
// (its animator bool "In" set); leaving clears "In".

#include "engine/core/component.h"

class scrolZoom : public engine::Component {
  public:
    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerExit(engine::Collider& other) override;
};
