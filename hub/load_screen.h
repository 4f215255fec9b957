#pragma once
// loadScreen: the interface action that goes back to the start-up scene.

#include "platform/engine.h"

class loadScreen : public engine::Component {
  public:
    /// The start-up scene this build opens first (its scene file is loadScreen.scene.json).
    static constexpr const char* kStartupScene = "loadScreen";

    /// Replaces the running scene by the start-up scene at the end of this frame.
    void LoadStart();
};
