#pragma once
// playBGM: each panel's own music on the one shared source of the scene object "MenuAR". A panel
// puts its clip on when shown; hiding it stops the source only while its own clip is still on, as
// another panel may have taken the source over meanwhile.

#include "engine/audio/audio_source.h"
#include "platform/engine.h"

class playBGM : public engine::Component {
  public:
    engine::Ref<engine::AudioSource> audioBGM; ///< found on creation on "MenuAR"
    engine::AudioClipPtr ac;                   ///< this panel's clip

    void onCreate() override;
    void onEnable() override;
    void onDisable() override;
};
