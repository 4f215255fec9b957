// The real mixer: OpenAL Soft's loopback device. Nothing plays by itself; the engine pulls each frame's
// samples with alcRenderSamplesSOFT, so playback and recording share one mix and tests can listen.

#include "engine/audio/mixer_backend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <deque>
#include <unordered_map>
#include <vector>

namespace engine::audio_detail {

namespace {

// A voice number is an index into voices_, and a slot whose source is 0 is free. Clip buffers are
// shared between voices through buffers_, while streamed buffers belong to the one voice that
// queued them. Played stream buffers and the buffers of vanished clips are given back in render(),
// after the mixing. Voice numbers are not range-checked, so callers must pass only numbers that
// createVoice() returned and that have not been destroyed since.
class LoopbackBackend final : public MixerBackend {
  public:
    LoopbackBackend(int sampleRate, ALCdevice* device, ALCcontext* context, LPALCRENDERSAMPLESSOFT render)
        : sampleRate_(sampleRate), device_(device), context_(context), render_(render) {}

    ~LoopbackBackend() override {
        makeCurrent();
        // Sources go before buffers, because OpenAL refuses to delete a buffer that is still
        // attached to a source. The context follows, and the device that carries it comes last.
        for (Voice& v : voices_)
            if (v.source) alDeleteSources(1, &v.source);
        for (auto& [id, buffer] : buffers_)
            alDeleteBuffers(1, &buffer.name);
        if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }

    bool isSilent() const override { return false; }
    int sampleRate() const override { return sampleRate_; }

    int createVoice() override {
        makeCurrent();
        ALuint source = 0;
        // Clears an error left by an earlier call, so the check below speaks only for
        // alGenSources.
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) return -1;
        for (size_t i = 0; i < voices_.size(); ++i) {
            // Reusing a free slot leaves the numbers of other voices unchanged: with voices 0, 1
            // and 2, destroying 1 makes the next call return 1.
            if (!voices_[i].source) {
                voices_[i] = Voice{source, nullptr};
                return static_cast<int>(i);
            }
        }
        voices_.push_back(Voice{source, nullptr});
        return static_cast<int>(voices_.size() - 1);
    }

    void destroyVoice(int voice) override {
        makeCurrent();
        // Queued buffers are detached and deleted while the source still exists. Resetting the
        // slot afterwards lets go of the clip and marks the slot free.
        clearQueue(voice);
        alDeleteSources(1, &voices_[voice].source);
        voices_[voice] = Voice{};
    }

    bool start(int voice, const AudioClipPtr& clip, double offset) override {
        makeCurrent();
        // The buffer is fetched before the voice is touched, so a clip that fails to load leaves
        // the current playback as it was.
        const ALuint buffer = bufferFor(clip);
        if (!buffer) return false;
        Voice& v = voices_[voice];
        // OpenAL does not allow the buffer of a playing or paused source to be changed, so the
        // source is stopped first.
        alSourceStop(v.source);
        if (v.attached != buffer) alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer));
        v.attached = buffer;
        // Must be set before setFrame(), which reads the frequency and length from v.clip.
        v.clip = clip;
        setFrame(v, offset);
        alSourcePlay(v.source);
        return true;
    }

    void pause(int voice) override {
        makeCurrent();
        if (state(voice) == VoiceState::Playing) alSourcePause(voices_[voice].source);
    }

    void resume(int voice) override {
        makeCurrent();
        // alSourcePlay continues a paused source but restarts a playing one from the beginning,
        // hence the check.
        if (state(voice) == VoiceState::Paused) alSourcePlay(voices_[voice].source);
    }

    void stop(int voice) override {
        makeCurrent();
        alSourceStop(voices_[voice].source);
    }

    void apply(int voice, const VoiceSettings& s) override {
        makeCurrent();
        const ALuint source = voices_[voice].source;
        alSourcef(source, AL_GAIN, s.gain);
        alSourcef(source, AL_PITCH, s.pitch);
        alSourcei(source, AL_LOOPING, s.loop ? AL_TRUE : AL_FALSE);
        // A position relative to the listener, combined with the zero vector below, puts a
        // non-spatial source exactly at the listener, where distance does not matter.
        alSourcei(source, AL_SOURCE_RELATIVE, s.spatial ? AL_FALSE : AL_TRUE);
        const glm::vec3 p = s.spatial ? s.position : glm::vec3(0.0f);
        alSource3f(source, AL_POSITION, p.x, p.y, p.z);
    }

    VoiceState state(int voice) const override {
        makeCurrent();
        ALint value = AL_STOPPED;
        alGetSourcei(voices_[voice].source, AL_SOURCE_STATE, &value);
        if (value == AL_PLAYING) return VoiceState::Playing;
        if (value == AL_PAUSED) return VoiceState::Paused;
        // Also covers AL_INITIAL, the state of a source that was never played or has been rewound.
        return VoiceState::Stopped;
    }

    double offset(int voice) const override {
        makeCurrent();
        const Voice& v = voices_[voice];
        if (!v.clip) return 0.0;
        ALint frame = 0;
        alGetSourcei(v.source, AL_SAMPLE_OFFSET, &frame);
        // OpenAL counts the offset in frames, not single floats: frame 22050 of a 44100 Hz clip is
        // 0.5 s, in mono and stereo alike.
        return static_cast<double>(frame) / v.clip->frequency();
    }

    void seek(int voice, double offset) override {
        makeCurrent();
        if (voices_[voice].clip) setFrame(voices_[voice], offset);
    }

    void queue(int voice, std::span<const float> samples, int channels, int frequency) override {
        makeCurrent();
        Voice& v = voices_[voice];
        // OpenAL wants one format per queue.
        if (!v.queue.empty() && (v.streamChannels != channels || v.streamRate != frequency))
            clearQueue(voice);
        v.streamChannels = channels;
        v.streamRate = frequency;
        ALuint buffer = 0;
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32,
                     samples.data(), static_cast<ALsizei>(samples.size_bytes()), frequency);
        alSourceQueueBuffers(v.source, 1, &buffer);
        // One check covers creating, filling and queueing the buffer. On failure the block is
        // dropped and v.queue stays in step with what the source really holds.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buffer);
            return;
        }
        // Stored in frames, so 2048 stereo samples count as 1024.
        v.queue.push_back(Queued{buffer, static_cast<std::int64_t>(samples.size()) / channels});
    }

    void playQueue(int voice) override {
        makeCurrent();
        Voice& v = voices_[voice];
        // A paused stream is left to resume(), and a playing one picks up new buffers by itself.
        if (v.queue.empty() || state(voice) != VoiceState::Stopped) return;
        // A queue that ran dry leaves the source stopped; rewinding makes the new buffers unplayed again.
        alSourceRewind(v.source);
        alSourcePlay(v.source);
        v.streaming = true;
    }

    double queuedSeconds(int voice) const override {
        makeCurrent();
        const Voice& v = voices_[voice];
        if (v.queue.empty()) return 0.0;
        std::int64_t frames = 0;
        for (const Queued& q : v.queue)
            frames += q.frames;
        // The offset counts from the oldest buffer still queued, so it is taken from the sum of
        // all of them. Two blocks of 1024 frames at 48000 Hz with 512 frames played leave 1536
        // frames, or 0.032 s.
        if (v.streaming) {
            ALint played = 0;
            alGetSourcei(v.source, AL_SAMPLE_OFFSET, &played);
            frames -= played;
        }
        return static_cast<double>(frames) / v.streamRate;
    }

    void clearQueue(int voice) override {
        Voice& v = voices_[voice];
        // destroyVoice() calls this for clip voices too; their empty queue ends it here.
        if (v.queue.empty()) return;
        // The order matters: only a stopped source lets go of its whole queue by taking buffer 0,
        // and only detached buffers can be deleted.
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        // Forgetting the attached buffer makes a later start() set it on the source again.
        v.attached = 0;
        for (const Queued& q : v.queue)
            alDeleteBuffers(1, &q.buffer);
        v.queue.clear();
        v.streaming = false;
    }

    void setListener(const ListenerSettings& l) override {
        makeCurrent();
        alListenerf(AL_GAIN, l.gain);
        alListener3f(AL_POSITION, l.position.x, l.position.y, l.position.z);
        const ALfloat orientation[6] = {l.forward.x, l.forward.y, l.forward.z, l.up.x, l.up.y, l.up.z};
        alListenerfv(AL_ORIENTATION, orientation);
    }

    void render(float* out, int frames) override {
        makeCurrent();
        render_(device_, out, frames);
        // Voices whose queue has not been started are skipped, so samples queued ahead of
        // playQueue() are kept.
        for (Voice& v : voices_)
            if (v.streaming) releasePlayedQueue(v);
        releaseUnusedBuffers();
    }

  private:
    struct Queued {
        ALuint buffer;
        std::int64_t frames;
    };
    struct Voice {
        ALuint source = 0;
        AudioClipPtr clip;   // keeps the clip (and so its buffer) alive while the voice may use it
        ALuint attached = 0; // the clip's buffer set on the source: setting it again allocates in the library
        // Streaming voices: the buffers queued, oldest first, and whether the queue has been started
        // (only then do OpenAL's "processed" counts mean "heard").
        std::deque<Queued> queue;
        int streamChannels = 0;
        int streamRate = 0;
        bool streaming = false;
    };
    struct Buffer {
        // Held weakly, so the cache does not keep a clip alive; once it expires,
        // releaseUnusedBuffers() may delete the buffer.
        std::weak_ptr<const AudioClip> clip;
        ALuint name = 0;
    };

    // Several engines may live at once (tests do this); each makes its context current before use.
    void makeCurrent() const {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }

    // Needs v.clip to be set. The frame is limited to the last one because OpenAL rejects an
    // offset beyond the sound: 1.0 s into a clip of 44100 frames at 44100 Hz gives 44100, which
    // becomes 44099.
    void setFrame(const Voice& v, double offset) {
        const double frames = offset * v.clip->frequency();
        const auto last = static_cast<double>(v.clip->frames() - 1);
        alSourcei(v.source, AL_SAMPLE_OFFSET,
                  static_cast<ALint>(frames < 0      ? 0
                                     : frames > last ? last
                                                     : frames));
    }

    ALuint bufferFor(const AudioClipPtr& clip) {
        // Keyed by the clip's id, so voices playing the same clip share one upload.
        auto it = buffers_.find(clip->id());
        if (it != buffers_.end()) return it->second.name;
        ALuint name = 0;
        alGetError();
        alGenBuffers(1, &name);
        const auto samples = clip->samples();
        alBufferData(name, clip->channels() == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32,
                     samples.data(), static_cast<ALsizei>(samples.size_bytes()), clip->frequency());
        // A failed upload is not cached, so the next start() tries again. The 0 returned is never
        // the name of a real buffer.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &name);
            return 0;
        }
        buffers_.emplace(clip->id(), Buffer{clip, name});
        return name;
    }

    void releasePlayedQueue(Voice& v) {
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        // OpenAL hands processed buffers back oldest first, the same order as v.queue, so the
        // front entry is the one being unqueued.
        for (ALint i = 0; i < processed && !v.queue.empty(); ++i) {
            ALuint buffer = v.queue.front().buffer;
            alSourceUnqueueBuffers(v.source, 1, &buffer);
            alDeleteBuffers(1, &buffer);
            v.queue.pop_front();
        }
        ALint value = AL_STOPPED;
        alGetSourcei(v.source, AL_SOURCE_STATE, &value);
        // When the queue has run dry, render() must leave later blocks alone until playQueue()
        // restarts the source, since a stopped source reports its buffers as processed.
        if (value == AL_STOPPED) v.streaming = false;
    }

    // Voices hold their clips, so a clip nobody holds any more has no voice attached to its buffer.
    void releaseUnusedBuffers() {
        for (auto it = buffers_.begin(); it != buffers_.end();) {
            if (it->second.clip.expired()) {
                alDeleteBuffers(1, &it->second.name);
                // erase() returns the following entry, so the loop goes on with a valid iterator.
                it = buffers_.erase(it);
            } else {
                ++it;
            }
        }
    }

    int sampleRate_;
    ALCdevice* device_;
    ALCcontext* context_;
    LPALCRENDERSAMPLESSOFT render_;
    std::vector<Voice> voices_;
    std::unordered_map<std::uint64_t, Buffer> buffers_;
};

// Extension functions are looked up at run time; a missing one comes back null, which the caller
// checks.
template <typename Fn> Fn alcFunction(ALCdevice* device, const char* name) {
    return reinterpret_cast<Fn>(alcGetProcAddress(device, name));
}

} // namespace

// Each failing step sets whyNot and gives back what the earlier steps opened. On success the
// backend owns the device and the context, and its context is left current.
std::unique_ptr<MixerBackend> makeLoopbackBackend(int sampleRate, std::string& whyNot) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        whyNot = "OpenAL has no ALC_SOFT_loopback extension";
        return nullptr;
    }
    auto open = alcFunction<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
    auto supported = alcFunction<LPALCISRENDERFORMATSUPPORTEDSOFT>(nullptr, "alcIsRenderFormatSupportedSOFT");
    auto render = alcFunction<LPALCRENDERSAMPLESSOFT>(nullptr, "alcRenderSamplesSOFT");
    if (!open || !supported || !render) {
        whyNot = "OpenAL's loopback functions are missing";
        return nullptr;
    }
    ALCdevice* device = open(nullptr);
    if (!device) {
        whyNot = "the loopback device does not open";
        return nullptr;
    }
    if (!supported(device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        alcCloseDevice(device);
        whyNot = "the loopback device cannot render " + std::to_string(sampleRate) + " Hz stereo float";
        return nullptr;
    }
    // No HRTF and no limiter: the mix must be the plain sum of the sources, as the tests measure it.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        whyNot = "no OpenAL context on the loopback device";
        return nullptr;
    }
    ALCcontext* previous = alcGetCurrentContext();
    alcMakeContextCurrent(context);
    // alIsExtensionPresent asks the current context, so the new one has to be made current first.
    // If float samples are unsupported, the previous context is restored before this one is
    // destroyed.
    const bool floats = alIsExtensionPresent("AL_EXT_FLOAT32");
    if (!floats) {
        alcMakeContextCurrent(previous);
        alcDestroyContext(context);
        alcCloseDevice(device);
        whyNot = "OpenAL cannot take float samples (AL_EXT_FLOAT32)";
        return nullptr;
    }
    return std::make_unique<LoopbackBackend>(sampleRate, device, context, render);
}

} // namespace engine::audio_detail
