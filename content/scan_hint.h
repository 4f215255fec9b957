#pragma once
// ScanHint: the AR view's "point the camera at a print" line. It shows while no print is in view
// and goes while one is (its content downloading or standing on it), so it never lies over what
// the print brought; it comes back when the print is lost.

#include "platform/engine.h"

class ScanHint : public engine::Component {
  public:
    engine::Ref<engine::Transform> targets;  ///< scene: the parent of the image targets
    engine::Ref<engine::SceneObject> hint;   ///< scene: the line shown while no print is in view

    void onFrame() override;
    /// With the view closed the line is left shown, so the view opens with it (and the hub finds it).
    void onDisable() override;
};
