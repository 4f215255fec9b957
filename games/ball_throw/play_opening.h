#pragma once
// PlayOpening: on the opening animation; its last event ends the opening and shows panel 6.

#include "engine/core/component.h"

class PlayOpening : public engine::Component {
  public:
    void playAnim();
};
