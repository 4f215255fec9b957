#pragma once
// AudioSource: the component that plays sound on a scene object, through the runtime's
// AudioSystem (installed on first use if the host has not).
//
// Scene-file fields: "clip" (a WAV or Ogg file relative to the scene's folder), "playOnAwake",
// "loop", "mute", "volume", "pitch". Operations: play, stop, pause, unPause.
//
// A source plays only while it is enabled and its object is active: play() does nothing on a
// disabled or inactive source, and disabling or deactivating it stops it. With playOnAwake it
// starts its clip each time it becomes active and enabled.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_voice.h"
#include "engine/core/component.h"

#include <memory>
#include <span>

namespace engine {

class AudioEngine;
class TypeRegistry;

class AudioSource : public Component {
  public:
    AudioSource() = default;
    ~AudioSource() override;

    /// The clip play() plays; a different clip stops the source first.
    void setClip(AudioClipPtr clip);
    const AudioClipPtr& clip() const { return clip_; }

    /// Starts the clip from the beginning (or from setTime's time); restarts it if playing. A
    /// source fed by a video (queueSamples) also starts its stream.
    void play();
    /// Stops the clip, the one-shots and the stream.
    void stop();
    /// Holds everything this source plays where it is; unPause() goes on.
    void pause();
    void unPause();
    /// True while the clip, a one-shot or the stream plays (false while paused).
    bool isPlaying() const;

    /// Plays a clip once over whatever the source plays, at volume() × volumeScale.
    void playOneShot(AudioClipPtr clip, float volumeScale = 1.0f);

    /// Whether the source starts playing its clip when it becomes active and enabled.
    void setPlayOnAwake(bool on) { playOnAwake_ = on; }
    bool playOnAwake() const { return playOnAwake_; }
    void setLoop(bool loop);
    bool loop() const { return loop_; }
    /// A muted source keeps playing silently.
    void setMute(bool mute);
    bool mute() const { return mute_; }
    /// 0...1; values outside are clamped.
    void setVolume(float volume);
    float volume() const { return volume_; }
    /// Speed and pitch together: 2 plays an octave up in half the time.
    void setPitch(float pitch);
    float pitch() const { return pitch_; }

    /// Seconds into the clip: where it plays, or where the next play() starts.
    double time() const;
    void setTime(double seconds);

    /// Appends decoded sound (interleaved floats, 1 or 2 channels) to the source's stream; it is
    /// heard once the stream plays (playStream or play). Dropped while the source is inactive.
    void queueSamples(std::span<const float> samples, int channels, int frequency);
    /// Starts the stream: queued sound plays in order, and sound queued later follows on.
    void playStream();
    /// Ends the stream and drops what is queued; the clip goes on.
    void stopStream();
    /// Seconds of streamed sound queued and not heard yet.
    double queuedSeconds() const;

    void onEnable() override;
    void onDisable() override;

  private:
    friend void registerAudioTypes(TypeRegistry& r);

    /// The voice, made on first use with the fields applied.
    AudioVoice& voice();
    bool canPlay() const;

    AudioClipPtr clip_;
    bool playOnAwake_ = true;
    bool loop_ = false;
    bool mute_ = false;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;

    // The engine first: the voice must go before it.
    std::shared_ptr<AudioEngine> engine_;
    std::unique_ptr<AudioVoice> voice_;
};

} // namespace engine
