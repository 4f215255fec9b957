#pragma once
// The audio engine: one mix of every playing source, rendered frame by frame.
//
// The mix always goes through OpenAL Soft's loopback device at 44,100 Hz stereo: update(dt) renders
// exactly as many frames as the frame lasted and hands them to the output (a sound card, when the
// player attaches one) and to every tap (the screen recorder takes the listener's sound from one).
// Playback and recording therefore hear the same mix, with or without a sound card. Without the
// loopback device the engine mixes silently: sources still play, end and loop in time.
// Changes of volume or mute glide over the next rendered frame rather than jump, so they never click.
//
// Everything here runs on the main thread; taps and the output are called from update().

#include "engine/audio/audio_clip.h"
#include "engine/audio/mix_listener.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace engine {

namespace audio_detail {
class MixerBackend;
struct VoiceSettings;
} // namespace audio_detail

class AudioVoice;

/// A stretch of the mix: interleaved float samples in -1..1.
struct AudioBlock {
    std::span<const float> samples;
    int channels = 2;
    int sampleRate = 44100;
    int frames() const { return static_cast<int>(samples.size()) / channels; }
};

using AudioTap = std::function<void(const AudioBlock& block)>;

/// The channel count of the output; the number is the channel count.
enum class SpeakerMode { Mono = 1, Stereo = 2 };

enum class AudioMixer {
    Loopback, ///< OpenAL Soft's loopback device (falls back to Silent when it is missing)
    Silent,   ///< no samples, only play state and time
};

struct AudioEngineOptions {
    AudioMixer mixer = AudioMixer::Loopback;
    int sampleRate = 44100; ///< 8,000...192,000 Hz; other values fall back to 44,100 with a log line
};

class AudioEngine {
  public:
    explicit AudioEngine(AudioEngineOptions options = {});
    /// Warning: every AudioVoice made on this engine must be destroyed first.
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    /// True when the engine mixes silently (no loopback device).
    bool isSilent() const;
    /// The output's sample rate in Hz.
    int sampleRate() const;
    /// The output's speaker mode (always stereo).
    SpeakerMode speakerMode() const { return SpeakerMode::Stereo; }
    int channels() const { return static_cast<int>(speakerMode()); }

    /// The one listener of the mix.
    MixListener& listener() { return listener_; }

    /// Renders `seconds` of the mix (the frame's duration) and passes it to the output and the taps;
    /// fractions of a sample carry over to the next frame. Non-positive or non-finite values do nothing.
    void update(double seconds);
    /// Frames rendered since the engine was made.
    std::int64_t renderedFrames() const { return renderedFrames_; }

    /// Sets the sink that plays the mix aloud; an empty function detaches it.
    void setOutput(AudioTap output);
    /// Adds a receiver of every rendered block; returns its id for removeTap.
    int addTap(AudioTap tap);
    void removeTap(int id);

  private:
    friend class AudioVoice;
    friend class MixListener;

    struct OneShot {
        const AudioVoice* owner;
        int voice;
        AudioClipPtr clip;
        float volumeScale;
    };

    int createVoice();
    void startOneShot(const AudioVoice* owner, const AudioClipPtr& clip, float volumeScale,
                      const audio_detail::VoiceSettings& settings);
    void applyOneShots(const AudioVoice* owner, const audio_detail::VoiceSettings& settings);
    void pauseOneShots(const AudioVoice* owner, bool paused);
    void stopOneShots(const AudioVoice* owner);
    bool hasPlayingOneShot(const AudioVoice* owner) const;
    void releaseFinishedOneShots();
    void applyListener();
    void deliver(const AudioBlock& block);

    std::unique_ptr<audio_detail::MixerBackend> backend_;
    MixListener listener_;
    std::vector<OneShot> oneShots_;
    AudioTap output_;
    std::vector<std::pair<int, AudioTap>> taps_;
    int nextTapId_ = 1;
    double pendingFrames_ = 0;
    std::int64_t renderedFrames_ = 0;
    std::vector<float> scratch_;
    bool reportedNoVoice_ = false;
};

} // namespace engine
