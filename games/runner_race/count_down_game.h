#pragma once
// countDownGame: the 3-2-1 before the race, on a text mesh. `mariorunCount` is the time left; every
// runner and the obstacle spawner wait until it is below 0.

#include "engine/core/component.h"
#include "engine/render/renderer_components.h"

class countDownGame : public engine::Component {
  public:
    engine::Ref<engine::TextMesh> tm;
    /// Seconds before the start; 3 until a countdown has run, −1 once one is over.
    static float mariorunCount;

    void onCreate() override;
    void onEnable() override;
    void onFrame() override;
};
