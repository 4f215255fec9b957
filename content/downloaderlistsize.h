#pragma once
// downloaderlistsize: sizes the rows of the on-screen download list (a grid layout) to the list's
// width and a fraction y of its height.

#include "platform/engine.h"

class downloaderlistsize : public engine::Component {
  public:
    float y = 0.1f; ///< scene: row height as a fraction of the list's height

    void onStart() override;
};
