#pragma once
// AudioListener: the component that hears the mix. The mix is heard while at least one listener is
// active and enabled; with none (or all of them disabled) it is silent while sources go on playing.
// The screen recorder takes what the listener hears through addTap.

#include "engine/audio/audio_engine.h"
#include "engine/core/component.h"

#include <memory>

namespace engine {

class AudioListener : public Component {
  public:
    /// Receives every rendered block of the mix; returns the id for removeTap.
    int addTap(AudioTap tap);
    void removeTap(int id);
    /// The output's sample rate in Hz and speaker mode (its number is the channel count).
    int sampleRate();
    SpeakerMode speakerMode();

    void onEnable() override;
    void onDisable() override;

  private:
    AudioEngine& engine();

    std::shared_ptr<AudioEngine> engine_;
    bool counted_ = false;
};

} // namespace engine
