#pragma once
// Internal to engine/audio: the mixer that voices play on. Two twins sit behind it: OpenAL Soft's
// loopback device, which renders real samples, and a silent one that only keeps time.

#include "engine/audio/audio_clip.h"

#include <glm/vec3.hpp>

#include <memory>
#include <span>
#include <string>

namespace engine::audio_detail {

enum class VoiceState { Stopped, Playing, Paused };

struct VoiceSettings {
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool spatial = false; ///< false: centred on the listener, no distance fade
    glm::vec3 position{0.0f};
};

struct ListenerSettings {
    float gain = 1.0f;
    glm::vec3 position{0.0f};
    glm::vec3 forward{0.0f, 0.0f, -1.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
};

class MixerBackend {
  public:
    virtual ~MixerBackend() = default;

    virtual bool isSilent() const = 0;
    virtual int sampleRate() const = 0;
    static constexpr int channels = 2;

    /// A new stopped voice, or -1 when the mixer has none left.
    virtual int createVoice() = 0;
    virtual void destroyVoice(int voice) = 0;

    /// Starts the clip on the voice from `offset` seconds; false when the clip could not be loaded.
    virtual bool start(int voice, const AudioClipPtr& clip, double offset) = 0;
    virtual void pause(int voice) = 0;
    virtual void resume(int voice) = 0;
    virtual void stop(int voice) = 0;
    virtual void apply(int voice, const VoiceSettings& settings) = 0;
    virtual VoiceState state(int voice) const = 0;
    /// Seconds into the clip; 0 once stopped.
    virtual double offset(int voice) const = 0;
    virtual void seek(int voice, double offset) = 0;

    /// Appends samples to a streaming voice (one never given a clip); a change of format drops the
    /// samples still queued. Samples are interleaved floats.
    virtual void queue(int voice, std::span<const float> samples, int channels, int frequency) = 0;
    /// Starts a streaming voice on what it has queued; it stops by itself when the queue runs dry.
    virtual void playQueue(int voice) = 0;
    /// Seconds of queued samples not played yet.
    virtual double queuedSeconds(int voice) const = 0;
    /// Stops a streaming voice and drops its queue.
    virtual void clearQueue(int voice) = 0;

    virtual void setListener(const ListenerSettings& listener) = 0;

    /// Mixes `frames` stereo frames of interleaved floats into `out` and advances every voice.
    virtual void render(float* out, int frames) = 0;
};

/// OpenAL Soft's loopback device at `sampleRate`, or null with the reason in `whyNot`.
std::unique_ptr<MixerBackend> makeLoopbackBackend(int sampleRate, std::string& whyNot);
std::unique_ptr<MixerBackend> makeSilentBackend(int sampleRate);

} // namespace engine::audio_detail
