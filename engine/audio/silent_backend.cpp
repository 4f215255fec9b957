// The mixer used when OpenAL's loopback device is missing: it renders silence but advances voices
// exactly as the real mixer would, so play state, time and the end of clips still work.

#include "engine/audio/mixer_backend.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine::audio_detail {

namespace {

// A voice handle is an index into voices_, which the methods use directly, so it must come from
// createVoice and not be used after destroyVoice.
class SilentBackend final : public MixerBackend {
  public:
    explicit SilentBackend(int sampleRate) : sampleRate_(sampleRate) {}

    bool isSilent() const override { return true; }
    int sampleRate() const override { return sampleRate_; }

    // Takes the lowest free slot before growing the vector. With voices 0, 1 and 2, destroying 1
    // makes the next call return 1. Slots are never erased, so the other handles keep their
    // meaning.
    int createVoice() override {
        for (size_t i = 0; i < voices_.size(); ++i) {
            if (!voices_[i].used) {
                voices_[i] = Voice{.used = true};
                return static_cast<int>(i);
            }
        }
        voices_.push_back(Voice{.used = true});
        return static_cast<int>(voices_.size() - 1);
    }

    void destroyVoice(int voice) override { voices_[voice] = Voice{}; }

    bool start(int voice, const AudioClipPtr& clip, double offset) override {
        Voice& v = voices_[voice];
        v.clip = clip;
        v.state = VoiceState::Playing;
        // Position is kept in the clip's own frames: 0.5 s into a 44100 Hz clip is frame 22050. An
        // offset at the very end still starts the voice, and the next render ends or wraps it.
        v.frame = std::clamp(offset, 0.0, clip->length()) * clip->frequency();
        return true;
    }

    void pause(int voice) override {
        if (voices_[voice].state == VoiceState::Playing) voices_[voice].state = VoiceState::Paused;
    }
    void resume(int voice) override {
        if (voices_[voice].state == VoiceState::Paused) voices_[voice].state = VoiceState::Playing;
    }
    // Leaves queued alone, so playQueue can start a stopped stream again; clearQueue is what
    // empties it.
    void stop(int voice) override {
        voices_[voice].state = VoiceState::Stopped;
        voices_[voice].frame = 0;
    }
    void apply(int voice, const VoiceSettings& settings) override { voices_[voice].settings = settings; }
    VoiceState state(int voice) const override { return voices_[voice].state; }

    double offset(int voice) const override {
        const Voice& v = voices_[voice];
        return v.clip && v.state != VoiceState::Stopped ? v.frame / v.clip->frequency() : 0.0;
    }

    void seek(int voice, double offset) override {
        Voice& v = voices_[voice];
        if (v.clip) v.frame = std::clamp(offset, 0.0, v.clip->length()) * v.clip->frequency();
    }

    void queue(int voice, std::span<const float> samples, int channels, int frequency) override {
        Voice& v = voices_[voice];
        // Seconds queued in another format are dropped, not added to the new ones.
        if (v.streamChannels != channels || v.streamRate != frequency) v.queued = 0;
        v.streamChannels = channels;
        v.streamRate = frequency;
        // 9600 samples in 2 channels at 48000 Hz are 4800 frames, or 0.1 s. The integer division
        // ignores an incomplete last frame.
        v.queued += static_cast<double>(samples.size() / static_cast<size_t>(channels)) / frequency;
    }

    void playQueue(int voice) override {
        Voice& v = voices_[voice];
        // A paused voice stays paused here; only resume continues it.
        if (v.state == VoiceState::Stopped && v.queued > 0) v.state = VoiceState::Playing;
    }

    double queuedSeconds(int voice) const override { return voices_[voice].queued; }

    void clearQueue(int voice) override {
        voices_[voice].queued = 0;
        voices_[voice].state = VoiceState::Stopped;
    }

    void setListener(const ListenerSettings&) override {}

    void render(float* out, int frames) override {
        std::fill(out, out + static_cast<size_t>(frames) * channels, 0.0f);
        for (Voice& v : voices_) {
            if (!v.used || v.state != VoiceState::Playing) continue;
            // No clip means a streaming voice, which uses up queued seconds instead of moving
            // through frames.
            if (!v.clip) {
                v.queued -= static_cast<double>(frames) / sampleRate_ * v.settings.pitch;
                // Repeated subtraction leaves rounding residue, so a tiny remainder counts as
                // empty; otherwise the voice could play one block too long.
                if (v.queued <= 1e-9) {
                    v.queued = 0;
                    v.state = VoiceState::Stopped;
                }
                continue;
            }
            // Clip frames per output frame. A 44100 Hz clip at 48000 Hz output and pitch 1 gives
            // 0.91875, so a block of 480 frames moves it on by 441.
            const double step = static_cast<double>(v.clip->frequency()) / sampleRate_ * v.settings.pitch;
            const auto length = static_cast<double>(v.clip->frames());
            v.frame += step * frames;
            if (v.frame < length) continue;
            if (v.settings.loop) {
                // Keeps the overshoot so that looping doesn't drift: position 1341 in a clip of
                // 1000 frames becomes 341, even if a block spans several loops.
                v.frame = std::fmod(v.frame, length);
            } else {
                v.state = VoiceState::Stopped;
                v.frame = 0;
            }
        }
    }

  private:
    struct Voice {
        bool used = false;
        AudioClipPtr clip;
        VoiceState state = VoiceState::Stopped;
        double frame = 0;
        VoiceSettings settings;
        // Streaming voices: seconds still queued, and the format of the queue.
        double queued = 0;
        int streamChannels = 0;
        int streamRate = 0;
    };

    int sampleRate_;
    std::vector<Voice> voices_;
};

} // namespace

std::unique_ptr<MixerBackend> makeSilentBackend(int sampleRate) {
    return std::make_unique<SilentBackend>(sampleRate);
}

} // namespace engine::audio_detail
