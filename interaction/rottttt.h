#pragma once
// Rottttt: one finger turns `objRotate` about its local Z axis by minus the finger's sideways travel
// times `rotationRate` (degrees per pixel); with `zmble` set, a two-finger pinch scales it, each axis
// clamped on its own to 0.9 … `maxScl`. It has no touch area: touches anywhere count.

#include "engine/core/component.h"
#include "engine/core/scene_object.h"

class Rottttt : public engine::Component {
  public:
    engine::Ref<engine::SceneObject> objRotate;
    bool zmble = false;
    float maxScl = 1;
    float rotationRate = 1; ///< set to 1 before the first frame

    void onStart() override;
    void onFrame() override;
};
