/*
 * Converts elapsed time into whole sample frames, has the backend mix them, and hands each block
 * to the output and then to the taps. Voices live in the backend and are known here by integer
 * handles; a negative one means none was free. One-shots are extra voices kept in oneShots_ with
 * their owner, and an owner's settings, pauses and stops reach them by scanning that list.
 * update() drives it all: rendering comes first, and only afterwards are finished one-shots
 * released.
 */
#include "engine/audio/audio_engine.h"

#include "engine/audio/mixer_backend.h"
#include "engine/core/log.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace engine {

using audio_detail::VoiceSettings;
using audio_detail::VoiceState;

namespace {

// Long enough to keep calls few, short enough that a tap never gets a huge block after a hitch.
constexpr int blockFrames = 4096;

} // namespace

AudioEngine::AudioEngine(AudioEngineOptions options) : listener_(*this) {
    if (options.sampleRate < 8000 || options.sampleRate > 192000) {
        Log::write("audio: sample rate " + std::to_string(options.sampleRate) +
                   " Hz is out of range; using 44100 Hz");
        options.sampleRate = 44100;
    }
    if (options.mixer == AudioMixer::Loopback) {
        std::string whyNot;
        backend_ = audio_detail::makeLoopbackBackend(options.sampleRate, whyNot);
        if (!backend_) Log::write("audio: " + whyNot + "; sources play silently");
    }
    // Also reached when the loopback backend could not be made, so backend_ is set from here on
    // and the other methods use it unchecked.
    if (!backend_) backend_ = audio_detail::makeSilentBackend(options.sampleRate);
    applyListener();
}

AudioEngine::~AudioEngine() {
    for (const OneShot& shot : oneShots_)
        backend_->destroyVoice(shot.voice);
}

bool AudioEngine::isSilent() const {
    return backend_->isSilent();
}

int AudioEngine::sampleRate() const {
    return backend_->sampleRate();
}

void AudioEngine::update(double seconds) {
    // The negated comparison turns away NaN along with zero and negatives; infinity, which has no
    // valid frame count, is left to isfinite.
    if (!(seconds > 0) || !std::isfinite(seconds)) return;
    // At 44100 Hz, 0.0125 s is 551.25 frames: 551 are rendered now and 0.25 waits, so rounding
    // losses do not add up over many updates.
    pendingFrames_ += seconds * sampleRate();
    auto frames = static_cast<std::int64_t>(std::floor(pendingFrames_));
    pendingFrames_ -= static_cast<double>(frames);
    const int ch = channels();
    while (frames > 0) {
        const int n = static_cast<int>(std::min<std::int64_t>(frames, blockFrames));
        scratch_.resize(static_cast<size_t>(n) * ch);
        // A paused listener still yields blocks of zeros, so the output and the taps keep pace,
        // but render() is not called.
        if (listener_.isPaused())
            std::fill(scratch_.begin(), scratch_.end(), 0.0f);
        else
            backend_->render(scratch_.data(), n);
        // The block only views scratch_, which the next pass overwrites; a receiver that keeps
        // samples must copy them.
        deliver(AudioBlock{scratch_, ch, sampleRate()});
        frames -= n;
        renderedFrames_ += n;
    }
    releaseFinishedOneShots();
}

void AudioEngine::deliver(const AudioBlock& block) {
    if (output_) output_(block);
    // A copy, so that a tap may add or remove taps while it runs.
    const auto taps = taps_;
    // A tap removed during this loop still gets the current block, and one added first hears the
    // next.
    for (const auto& [id, tap] : taps)
        tap(block);
}

void AudioEngine::setOutput(AudioTap output) {
    output_ = std::move(output);
}

int AudioEngine::addTap(AudioTap tap) {
    taps_.emplace_back(nextTapId_, std::move(tap));
    return nextTapId_++;
}

void AudioEngine::removeTap(int id) {
    std::erase_if(taps_, [id](const auto& entry) { return entry.first == id; });
}

int AudioEngine::createVoice() {
    const int voice = backend_->createVoice();
    if (voice < 0 && !reportedNoVoice_) {
        Log::write("audio: the mixer has no free voice; sounds are dropped until one ends");
        reportedNoVoice_ = true;
    }
    return voice;
}

void AudioEngine::startOneShot(const AudioVoice* owner, const AudioClipPtr& clip, float volumeScale,
                               const VoiceSettings& settings) {
    const int voice = createVoice();
    if (voice < 0) return;
    VoiceSettings own = settings;
    own.gain *= volumeScale;
    own.loop = false;
    backend_->apply(voice, own);
    if (!backend_->start(voice, clip, 0.0)) {
        Log::write("audio: clip '" + clip->name() + "' could not be loaded into the mixer");
        backend_->destroyVoice(voice);
        return;
    }
    // volumeScale is stored so that applyOneShots() can start from the owner's fresh gain instead
    // of compounding: a scale of 0.5 gives 0.5 at gain 1 and 0.4 at gain 0.8.
    oneShots_.push_back(OneShot{owner, voice, clip, volumeScale});
}

void AudioEngine::applyOneShots(const AudioVoice* owner, const VoiceSettings& settings) {
    for (const OneShot& shot : oneShots_) {
        if (shot.owner != owner) continue;
        VoiceSettings own = settings;
        own.gain *= shot.volumeScale;
        own.loop = false;
        backend_->apply(shot.voice, own);
    }
}

void AudioEngine::pauseOneShots(const AudioVoice* owner, bool paused) {
    for (const OneShot& shot : oneShots_) {
        if (shot.owner != owner) continue;
        if (paused)
            backend_->pause(shot.voice);
        else
            backend_->resume(shot.voice);
    }
}

void AudioEngine::stopOneShots(const AudioVoice* owner) {
    std::erase_if(oneShots_, [&](const OneShot& shot) {
        if (shot.owner != owner) return false;
        backend_->destroyVoice(shot.voice);
        return true;
    });
}

bool AudioEngine::hasPlayingOneShot(const AudioVoice* owner) const {
    return std::any_of(oneShots_.begin(), oneShots_.end(), [&](const OneShot& shot) {
        return shot.owner == owner && backend_->state(shot.voice) == VoiceState::Playing;
    });
}

void AudioEngine::releaseFinishedOneShots() {
    std::erase_if(oneShots_, [&](const OneShot& shot) {
        if (backend_->state(shot.voice) != VoiceState::Stopped) return false;
        backend_->destroyVoice(shot.voice);
        return true;
    });
}

void AudioEngine::applyListener() {
    audio_detail::ListenerSettings settings;
    // A disabled listener is muted through its gain alone, so voices go on playing unheard.
    settings.gain = listener_.isEnabled() ? listener_.volume() : 0.0f;
    settings.position = listener_.position_;
    settings.forward = listener_.forward_;
    settings.up = listener_.up_;
    backend_->setListener(settings);
}

} // namespace engine
