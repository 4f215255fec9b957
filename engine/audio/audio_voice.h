#pragma once
// A voice of the mix: plays one clip at a time (plus any number of one-shots over it) and a stream.
// The AudioSource component (audio_source.h) drives one; tools and tests may use it directly.

#include "engine/audio/audio_clip.h"

#include <glm/vec3.hpp>

#include <span>

namespace engine {

class AudioEngine;
namespace audio_detail {
struct VoiceSettings;
}

class AudioVoice {
  public:
    /// Warning: the engine must outlive the source.
    explicit AudioVoice(AudioEngine& engine);
    ~AudioVoice();
    AudioVoice(const AudioVoice&) = delete;
    AudioVoice& operator=(const AudioVoice&) = delete;

    /// Sets the clip that play() plays; a different clip stops the source first.
    void setClip(AudioClipPtr clip);
    const AudioClipPtr& clip() const { return clip_; }

    /// Starts the clip from the beginning (or from the time set while stopped); restarts it if playing.
    /// Without a clip nothing plays and one log line says so.
    void play();
    /// Stops the clip and every one-shot of this source.
    void stop();
    /// Holds the clip and the one-shots where they are; resume() goes on from there.
    void pause();
    void resume();
    /// True while the clip, a one-shot or the stream of this source plays (false while paused).
    bool isPlaying() const;
    bool isPaused() const;

    /// Plays `clip` once over whatever this source plays, at volume() × volumeScale, without
    /// changing clip(); several one-shots overlap. They follow the source's volume, pitch and mute.
    void playOneShot(AudioClipPtr clip, float volumeScale = 1.0f);

    /// Appends decoded sound to the source's stream (a video's sound track, say): interleaved floats
    /// in -1..1, 1 or 2 channels. A change of channels or rate drops what is still queued; bad
    /// arguments are logged and dropped.
    void queueSamples(std::span<const float> samples, int channels, int frequency);
    /// Plays the stream alongside the clip: queued sound plays in order and sound queued later
    /// follows on as it arrives. stop() ends the stream and drops its queue.
    void playStream();
    /// Ends the stream and drops its queue; the clip and one-shots go on.
    void stopStream();
    /// True once sound has been queued on this voice (it has a stream, playing or not).
    bool hasStream() const { return streamVoice_ >= 0; }
    /// Seconds of streamed sound queued and not yet heard.
    double queuedSeconds() const;

    void setLoop(bool loop);
    bool loop() const { return loop_; }
    /// 0...1; values outside are clamped.
    void setVolume(float volume);
    float volume() const { return volume_; }
    /// Playback speed and pitch together: 2 plays an octave up in half the time; negative counts as 0.
    void setPitch(float pitch);
    float pitch() const { return pitch_; }
    /// A muted source keeps playing silently; volume() is kept.
    void setMute(bool mute);
    bool isMuted() const { return mute_; }

    /// Seconds into the clip: where it plays, or where the next play() starts when stopped.
    double time() const;
    /// Jumps to `seconds` into the clip (clamped to the clip).
    void setTime(double seconds);

    /// Spatial sources are placed at position() and fade with distance; others (the default) are
    /// heard centred at full volume.
    void setSpatial(bool spatial);
    bool isSpatial() const { return spatial_; }
    void setPosition(glm::vec3 position);
    glm::vec3 position() const { return position_; }

  private:
    audio_detail::VoiceSettings settings() const;
    void applySettings();
    bool voiceIsActive() const;

    AudioEngine& engine_;
    int voice_ = -1;
    int streamVoice_ = -1;
    bool streamWanted_ = false;
    AudioClipPtr clip_;
    bool loop_ = false;
    float volume_ = 1.0f;
    float pitch_ = 1.0f;
    bool mute_ = false;
    bool spatial_ = false;
    glm::vec3 position_{0.0f};
    double startTime_ = 0;
    bool reportedNoClip_ = false;
    bool reportedBadStream_ = false;
};

} // namespace engine
