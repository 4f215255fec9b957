#pragma once
// DemoOne: a two-finger twist turns `cube` about its local back axis (0, 0, -1), through the gesture
// package's two-finger rotation recognizer. The turning factor `mov` is fixed when a finger of the
// pair goes down inside the band (0, 0.25 H, W, 0.62 H) — 2·dt on the macOS desktop, 0.35·dt on
// iPhone, 0.5·dt on Android, unchanged elsewhere — and drops to 0 when one is lifted, so twists
// between gestures turn nothing. Switched on while such a pair is already down (the composer enables
// it once a held design moves), it takes the rate then. The recognizer is made and registered on the
// first two-finger move.
// The composer enables the DemoOne of "TempParent" while an item is held there.

#include "engine/core/component.h"
#include "engine/core/rect_transform.h"
#include "platform/touch_gestures.h"

#include <memory>

class DemoOne : public engine::Component {
  public:
    engine::Ref<engine::Transform> cube;
    engine::Rect touchArea;
    float mov = 0;

    void onEnable() override;
    void onFrame() override;
    void onDestroy() override;

  private:
    void takePlatformRate();
    void twisted(engine::TwoFingerRotationRecognizer& r);
    std::shared_ptr<engine::TwoFingerRotationRecognizer> twist_;
};
