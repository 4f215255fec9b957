#pragma once
// SplashScreen: copies the shipped marker pictures (StreamingAssets/VestroPlus/*.jpg) into the
// persistent data folder, one file per frame. The copy is incremental: a picture already there is
// never read again, and one whose read fails is tried on the next start. Nothing waits for it.

#include "platform/engine.h"

class SplashScreen : public engine::Component {
  public:
    void onStart() override;

  private:
    engine::Task ExtractObbDatasets();
};
