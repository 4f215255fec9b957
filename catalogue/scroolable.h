#pragma once
// scroolable: shows a scroll handle while a finger moves and hides it after release. The handle's
// object carries an animator with the booleans "on" (finger moving) and "hide" (pulsed for 0.2 s
// after each release).

#include "engine/animation/animator.h"
#include "engine/ui/image.h"
#include "platform/engine.h"

class scroolable : public engine::Component {
  public:
    engine::Ref<engine::Image> handle; ///< the handle's image; its object has the animator
    int val = 0;                       ///< 1 from a release until the hide pulse starts

    void onFrame() override;
    /// Waits 0.2 s, then sets "hide" back to false.
    engine::Task lerping();

  private:
    engine::Animator* animator() const;
};
