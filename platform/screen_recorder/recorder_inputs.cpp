#include "platform/screen_recorder.h"

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/render/render_system.h"

#include <algorithm>

namespace engine {

CameraInput::CameraInput(MP4Recorder& recorder, const RealtimeClock& clock, std::vector<Camera*> cameras)
    : recorder_(&recorder), clock_(&clock) {
    bool any = false;
    for (Camera* c : cameras) any = any || c != nullptr;
    if (!any) {
        Log::write("Camera input: no camera to record");
        return;
    }
    if (recorder.frameWidth() < 2 || recorder.frameHeight() < 2) {
        Log::write("Camera input: the recorder has no picture size");
        return;
    }
    stream_ = ScreenCapture::startCameraStream({recorder.frameWidth(), recorder.frameHeight()},
                                               PixelFormat::RGBA32, [this](const CapturedFrame& f) { take(f); },
                                               cameras);
    if (!stream_) Log::write("Camera input: nothing is rendered, so nothing is recorded");
}

void CameraInput::take(const CapturedFrame& frame) {
    // A frame arrives a frame or more after it was drawn: every frame since is one frame time back.
    // Frames are counted by the runtime's clock, which moves on with the time at each frame's start,
    // so a frame delivered at the start of a frame and one delivered at its end are stamped alike.
    const Clock& frames = Runtime::current().clock();
    auto drawnAgo = static_cast<double>(frames.frameCount() - frame.frame);
    double at = clock_->timestamp() - std::max(0.0, drawnAgo) * frames.unscaledDeltaTime();
    recorder_->commitFrame(frame.pixels, frame.width, frame.height, frame.format, std::max(0.0, at));
    ++delivered_;
}

CameraInput::~CameraInput() {
    dispose();
}

void CameraInput::dispose() {
    stream_.reset(); // delivers the frames still in flight
}

AudioInput::AudioInput(MP4Recorder& recorder, const RealtimeClock& clock, AudioListener& listener)
    : AudioInput(recorder, clock, [&listener] {
          Runtime* rt = listener.object().runtime();
          return AudioSystem::of(rt ? *rt : Runtime::current()).sharedEngine();
      }()) {}

AudioInput::AudioInput(MP4Recorder& recorder, const RealtimeClock& clock, std::shared_ptr<AudioEngine> engine)
    : recorder_(&recorder), clock_(&clock), engine_(std::move(engine)) {
    if (engine_) tap_ = engine_->addTap([this](const AudioBlock& block) { take(block); });
}

AudioInput::~AudioInput() {
    dispose();
}

void AudioInput::dispose() {
    if (engine_ && tap_) engine_->removeTap(tap_);
    tap_ = 0;
    engine_.reset();
}

void AudioInput::take(const AudioBlock& block) {
    int channels = recorder_->channelCount();
    if (channels <= 0 || block.frames() == 0) return;
    if (block.sampleRate != recorder_->sampleRate() || block.channels < 1) {
        if (!warned_)
            Log::write("Audio input: the mix runs at " + std::to_string(block.sampleRate) + " Hz, the recording at " +
                       std::to_string(recorder_->sampleRate()) + " Hz; no sound is recorded");
        warned_ = true;
        return;
    }
    double start = clock_->timestamp() - static_cast<double>(block.frames()) / block.sampleRate;
    if (block.channels == channels) {
        recorder_->commitSamples(block.samples, start);
        return;
    }
    // Mono from stereo is the average; stereo from mono repeats the one channel.
    converted_.resize(static_cast<std::size_t>(block.frames()) * channels);
    for (int i = 0; i < block.frames(); ++i) {
        const float* in = block.samples.data() + static_cast<std::size_t>(i) * block.channels;
        float mono = 0;
        for (int c = 0; c < block.channels; ++c) mono += in[c];
        mono /= static_cast<float>(block.channels);
        for (int c = 0; c < channels; ++c)
            converted_[static_cast<std::size_t>(i) * channels + c] = channels == block.channels ? in[c] : mono;
    }
    recorder_->commitSamples(converted_, std::max(0.0, start));
}

} // namespace engine
