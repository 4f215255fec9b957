/*
 * Keeps the settings of one sound source and passes them to an AudioVoice made on first use.
 * Setters store the value and forward it if a voice exists; play() and playOneShot() push fields
 * again, because they can change without a setter. Starting sound needs an enabled component that
 * is not being destroyed, while stopping and pausing simply do nothing without a voice.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"

#include <algorithm>
#include <cmath>

namespace engine {

AudioSource::~AudioSource() = default;

AudioVoice& AudioSource::voice() {
    if (!voice_) {
        Runtime* rt = object().runtime();
        engine_ = AudioSystem::of(rt ? *rt : Runtime::current()).sharedEngine();
        voice_ = std::make_unique<AudioVoice>(*engine_);
    }
    return *voice_;
}

bool AudioSource::canPlay() const {
    return isActiveAndEnabled() && !isBeingDestroyed();
}

void AudioSource::setClip(AudioClipPtr clip) {
    clip_ = std::move(clip);
    if (voice_) voice_->setClip(clip_);
}

void AudioSource::play() {
    if (!canPlay()) return;
    AudioVoice& v = voice();
    // Fields may have been written straight from a file or a script since the last play.
    v.setClip(clip_);
    v.setLoop(loop_);
    v.setMute(mute_);
    v.setVolume(volume_);
    v.setPitch(pitch_);
    // With only a clip, the clip starts; with only a stream, the stream starts; with both or
    // neither, both calls are made.
    if (clip_ || !v.hasStream()) v.play();
    // A source may be told to play before a video has queued any sound into it.
    if (!clip_ || v.hasStream()) v.playStream();
}

void AudioSource::stop() {
    if (voice_) voice_->stop();
}

void AudioSource::pause() {
    if (voice_) voice_->pause();
}

void AudioSource::unPause() {
    if (voice_) voice_->resume();
}

bool AudioSource::isPlaying() const {
    return voice_ && voice_->isPlaying();
}

void AudioSource::playOneShot(AudioClipPtr clip, float volumeScale) {
    if (!canPlay()) return;
    AudioVoice& v = voice();
    v.setMute(mute_);
    v.setVolume(volume_);
    v.setPitch(pitch_);
    v.playOneShot(std::move(clip), volumeScale);
}

void AudioSource::setLoop(bool loop) {
    loop_ = loop;
    if (voice_) voice_->setLoop(loop);
}

void AudioSource::setMute(bool mute) {
    mute_ = mute;
    if (voice_) voice_->setMute(mute);
}

void AudioSource::setVolume(float volume) {
    // NaN is tested first because std::clamp lets it through.
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    if (voice_) voice_->setVolume(volume_);
}

void AudioSource::setPitch(float pitch) {
    // NaN fails the comparison, so it becomes 0 as negatives do.
    pitch_ = pitch >= 0.0f ? pitch : 0.0f;
    if (voice_) voice_->setPitch(pitch_);
}

double AudioSource::time() const {
    return voice_ ? voice_->time() : 0.0;
}

void AudioSource::setTime(double seconds) {
    // The voice may be new or hold an older clip, so it gets clip_ before a position in it is set.
    // Unlike play(), this also works on an inactive source.
    voice().setClip(clip_);
    voice().setTime(seconds);
}

void AudioSource::queueSamples(std::span<const float> samples, int channels, int frequency) {
    if (!canPlay()) return;
    AudioVoice& v = voice();
    v.setMute(mute_);
    v.setVolume(volume_);
    v.queueSamples(samples, channels, frequency);
}

void AudioSource::playStream() {
    if (!canPlay()) return;
    voice().playStream();
}

void AudioSource::stopStream() {
    if (voice_) voice_->stopStream();
}

double AudioSource::queuedSeconds() const {
    return voice_ ? voice_->queuedSeconds() : 0.0;
}

void AudioSource::onEnable() {
    // Without a clip nothing starts here, so a source fed only by queueSamples() waits for play()
    // or playStream().
    if (playOnAwake_ && clip_) play();
}

void AudioSource::onDisable() {
    stop();
}

} // namespace engine
