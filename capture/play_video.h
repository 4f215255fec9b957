#pragma once
// PlayVideo: plays its video player's clip with the sound through an audio source, from the start,
// each time its object becomes active.

#include "engine/audio/audio_source.h"
#include "engine/media/video_player.h"
#include "platform/engine.h"

class PlayVideo : public engine::Component {
  public:
    engine::Ref<engine::VideoPlayer> vid;
    engine::Ref<engine::AudioSource> audioSource;

    void onEnable() override;

  private:
    engine::Task VideoPlayers();
};
