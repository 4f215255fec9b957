/*
 * Maps one sound source onto up to two backend voices, one for the clip and one for streamed
 * samples, while one-shots are left to the engine under this object's address. Both voices are
 * created on first need and stay at -1 until then. Setters therefore store their value first and
 * pass it on only to voices that exist, and play() and queueSamples() hand the stored values to a
 * new voice before it sounds.
 */
#include "engine/audio/audio_voice.h"

#include "engine/audio/audio_engine.h"
#include "engine/audio/mixer_backend.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

using audio_detail::VoiceSettings;
using audio_detail::VoiceState;

AudioVoice::AudioVoice(AudioEngine& engine) : engine_(engine) {}

AudioVoice::~AudioVoice() {
    // The engine knows this source's one-shots by its address, so they are stopped while that
    // address is still valid.
    engine_.stopOneShots(this);
    if (voice_ >= 0) engine_.backend_->destroyVoice(voice_);
    if (streamVoice_ >= 0) engine_.backend_->destroyVoice(streamVoice_);
}

VoiceSettings AudioVoice::settings() const {
    // Mute acts on the gain alone: at volume 0.8 a muted source sends 0.0, and unmuting sends 0.8
    // again.
    return VoiceSettings{.gain = mute_ ? 0.0f : volume_,
                         .pitch = pitch_,
                         .loop = loop_,
                         .spatial = spatial_,
                         .position = position_};
}

void AudioVoice::applySettings() {
    VoiceSettings s = settings();
    if (voice_ >= 0) engine_.backend_->apply(voice_, s);
    engine_.applyOneShots(this, s);
    // The stream never loops, whatever loop_ says: OpenAL does not count the buffers of a looping
    // queue as processed, so they would repeat and never be released.
    s.loop = false;
    if (streamVoice_ >= 0) engine_.backend_->apply(streamVoice_, s);
}

bool AudioVoice::voiceIsActive() const {
    // A paused voice counts as active, so time() and setTime() work on its real position instead
    // of startTime_.
    return voice_ >= 0 && engine_.backend_->state(voice_) != VoiceState::Stopped;
}

void AudioVoice::setClip(AudioClipPtr clip) {
    if (clip == clip_) return;
    if (voice_ >= 0) engine_.backend_->stop(voice_);
    clip_ = std::move(clip);
    // The pending start time was chosen for the old clip and may lie beyond the end of the new
    // one.
    startTime_ = 0;
}

void AudioVoice::play() {
    if (!clip_) {
        if (!reportedNoClip_) Log::write("audio: a source was told to play but has no clip");
        reportedNoClip_ = true;
        return;
    }
    if (voice_ < 0) voice_ = engine_.createVoice();
    if (voice_ < 0) return;
    // Settings go in before the start, because setters called while there was no voice reached
    // only the fields.
    engine_.backend_->apply(voice_, settings());
    if (!engine_.backend_->start(voice_, clip_, startTime_))
        Log::write("audio: clip '" + clip_->name() + "' could not be loaded into the mixer");
    // A start time serves one play(): after setTime(3) on a stopped source, the first play()
    // begins at 3 s and the next at 0.
    startTime_ = 0;
}

void AudioVoice::stop() {
    if (voice_ >= 0) engine_.backend_->stop(voice_);
    if (streamVoice_ >= 0) engine_.backend_->clearQueue(streamVoice_);
    streamWanted_ = false;
    engine_.stopOneShots(this);
    startTime_ = 0;
}

void AudioVoice::pause() {
    if (voice_ >= 0) engine_.backend_->pause(voice_);
    if (streamVoice_ >= 0) engine_.backend_->pause(streamVoice_);
    engine_.pauseOneShots(this, true);
}

void AudioVoice::resume() {
    if (voice_ >= 0) engine_.backend_->resume(voice_);
    if (streamVoice_ >= 0) engine_.backend_->resume(streamVoice_);
    engine_.pauseOneShots(this, false);
}

bool AudioVoice::isPlaying() const {
    const auto playing = [this](int voice) {
        return voice >= 0 && engine_.backend_->state(voice) == VoiceState::Playing;
    };
    return playing(voice_) || playing(streamVoice_) || engine_.hasPlayingOneShot(this);
}

bool AudioVoice::isPaused() const {
    const auto paused = [this](int voice) {
        return voice >= 0 && engine_.backend_->state(voice) == VoiceState::Paused;
    };
    return paused(voice_) || paused(streamVoice_);
}

void AudioVoice::playOneShot(AudioClipPtr clip, float volumeScale) {
    if (!clip) {
        Log::write("audio: a one-shot without a clip was asked for");
        return;
    }
    engine_.startOneShot(this, clip, std::max(0.0f, volumeScale), settings());
}

void AudioVoice::queueSamples(std::span<const float> samples, int channels, int frequency) {
    if (samples.empty()) return;
    // The channel test comes first, so the remainder is never taken by zero. Five samples in 2
    // channels leave a remainder of 1 and are refused as an incomplete frame.
    if (channels < 1 || channels > 2 || frequency <= 0 ||
        samples.size() % static_cast<size_t>(channels) != 0) {
        if (!reportedBadStream_)
            Log::write("audio: streamed sound dropped: " + std::to_string(samples.size()) + " samples, " +
                       std::to_string(channels) + " channels, " + std::to_string(frequency) +
                       " Hz is not a valid mono or stereo block");
        reportedBadStream_ = true;
        return;
    }
    if (streamVoice_ < 0) {
        streamVoice_ = engine_.createVoice();
        if (streamVoice_ < 0) return;
        applySettings();
    }
    engine_.backend_->queue(streamVoice_, samples, channels, frequency);
    // Sound that arrives after the queue ran dry picks the stream up again.
    if (streamWanted_ && engine_.backend_->state(streamVoice_) == VoiceState::Stopped)
        engine_.backend_->playQueue(streamVoice_);
}

void AudioVoice::playStream() {
    // Remembered even without a stream voice, so a playStream() before the first block takes
    // effect when queueSamples() delivers it.
    streamWanted_ = true;
    if (streamVoice_ >= 0) engine_.backend_->playQueue(streamVoice_);
}

void AudioVoice::stopStream() {
    if (streamVoice_ >= 0) engine_.backend_->clearQueue(streamVoice_);
    streamWanted_ = false;
}

double AudioVoice::queuedSeconds() const {
    return streamVoice_ >= 0 ? engine_.backend_->queuedSeconds(streamVoice_) : 0.0;
}

void AudioVoice::setLoop(bool loop) {
    loop_ = loop;
    if (voice_ >= 0) engine_.backend_->apply(voice_, settings());
}

void AudioVoice::setVolume(float volume) {
    // std::clamp would let NaN through, so it is turned into silence first.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    applySettings();
}

void AudioVoice::setPitch(float pitch) {
    // The comparison is false for NaN as well, so NaN also becomes 0.
    pitch_ = pitch >= 0.0f ? pitch : 0.0f;
    applySettings();
}

void AudioVoice::setMute(bool mute) {
    mute_ = mute;
    applySettings();
}

double AudioVoice::time() const {
    return voiceIsActive() ? engine_.backend_->offset(voice_) : startTime_;
}

void AudioVoice::setTime(double seconds) {
    if (!clip_ || std::isnan(seconds)) return;
    const double t = std::clamp(seconds, 0.0, clip_->length());
    if (voiceIsActive())
        engine_.backend_->seek(voice_, t);
    else
        startTime_ = t;
}

void AudioVoice::setSpatial(bool spatial) {
    spatial_ = spatial;
    applySettings();
}

void AudioVoice::setPosition(glm::vec3 position) {
    position_ = position;
    applySettings();
}

} // namespace engine
