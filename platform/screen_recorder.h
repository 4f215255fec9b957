#pragma once
// The screen recorder: films a camera's picture with the listener's sound into an MP4 file.
//
//   engine::RealtimeClock clock;
//   engine::MP4Recorder recorder(270, 480, 30, audio.sampleRate(), 2, 5909760, 3);
//   engine::CameraInput camera(recorder, clock, {arCamera});    // each rendered frame, read back
//   engine::AudioInput sound(recorder, clock, listener);         // what the listener hears
//   ...
//   sound.dispose(); camera.dispose();
//   auto done = recorder.finishWriting();                        // std::shared_future<std::string>
//   ... poll done.wait_for(0s) once a frame; done.get() is the path or throws RecordingError
//
// Encoding runs on a thread of the recorder's own: the inputs only copy what they are handed into
// a short queue, so the frame loop never waits for the encoder. When the queue is full a picture
// is dropped and counted (framesDropped); sound is never dropped. Pictures and sound carry the
// clock's time, so a slow frame leaves a gap instead of shortening the video.
// Recordings are written into the recorder settings' folder (a runtime service, see
// recorderSettings()) under "recording_<date>_<n>.mp4"; the finished path may be reported as a
// "file://" address when the settings say so (as some phones do).

#include "engine/audio/audio_engine.h"
#include "engine/image/texture.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

class AudioListener;
class Camera;
class CaptureStream;
class RenderSystem;
struct CapturedFrame;

/// A recording that could not be made or completed; the message says why.
class RecordingError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Where recordings go and how they are encoded, for every recorder of the runtime.
struct RecorderSettings {
    std::string folder;         ///< empty: the system's temporary folder + "/vestro-recordings"
    bool reportFileUrl = false; ///< finishWriting yields "file://" + path
    std::string preset = "veryfast";
    int threads = 0;            ///< encoder threads; 0 lets x264 choose
    int queuedFrames = 15;      ///< pictures waiting for the encoder (half a second) before one is dropped
    bool frameClock = false;    ///< recordings keep the runtime's unscaled frame time, not the wall clock
    bool waitWhenFull = false;  ///< a full queue waits for the encoder instead of dropping (runs not in real time)
    std::string file;           ///< one recorder's own file instead of a new name in `folder`
};

/// The current runtime's recorder settings (defaults if none were set).
RecorderSettings& recorderSettings();

/// Seconds since it was made: from the system's steady clock, or from another source of seconds
/// (the runtime's frame time, for runs that go faster than real time).
class RealtimeClock {
  public:
    RealtimeClock() : RealtimeClock(wallSeconds) {}
    explicit RealtimeClock(std::function<double()> source) : source_(std::move(source)), start_(source_()) {}
    double timestamp() const { return source_() - start_; }

  private:
    static double wallSeconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    std::function<double()> source_;
    double start_;
};

class MP4Recorder {
  public:
    /// Opens the file and the encoders on the recorder's thread. Never throws: a recorder that
    /// cannot open (an unwritable folder, no encoder, a size under 2 pixels) logs why, ignores what
    /// it is given and fails finishWriting with the reason. Odd sizes are rounded down to even.
    /// `settings` null: the current runtime's (or the defaults without a runtime).
    MP4Recorder(int width, int height, int frameRate, int sampleRate, int channelCount, std::int64_t bitRate,
                int keyframeInterval, const RecorderSettings* settings = nullptr);
    /// Stops the thread; an unfinished recording's file is deleted.
    ~MP4Recorder();
    MP4Recorder(const MP4Recorder&) = delete;
    MP4Recorder& operator=(const MP4Recorder&) = delete;

    int frameWidth() const { return width_; }
    int frameHeight() const { return height_; }
    int frameRate() const { return frameRate_; }
    int sampleRate() const { return sampleRate_; }
    int channelCount() const { return channels_; }

    /// Queues a picture (rows bottom-up) shown at `timestamp`. Pictures for a 1/frameRate slot that
    /// already has one are skipped here; a full queue drops the picture (counted).
    void commitFrame(std::span<const std::uint8_t> pixels, int width, int height, PixelFormat format,
                     double timestamp);
    /// Queues interleaved samples at the recorder's rate and channel count starting at `timestamp`.
    void commitSamples(std::span<const float> samples, double timestamp);
    /// Finishes the file after everything queued: yields its path (or "file://" address), or throws
    /// RecordingError. Later commits are ignored; a second call returns the same result.
    std::shared_future<std::string> finishWriting();

    /// Pictures queued for the encoder, and pictures dropped because the queue was full.
    std::int64_t framesCommitted() const;
    std::int64_t framesDropped() const;
    /// The path the recording is written to.
    const std::string& path() const { return path_; }

  private:
    struct Worker;
    std::unique_ptr<Worker> worker_;
    std::string path_;
    int width_, height_, frameRate_, sampleRate_, channels_;
    std::int64_t lastSlot_ = -1;
    std::shared_future<std::string> finished_;
    bool finishing_ = false;
};

/// Common to inputs: dispose() stops the feed (also on destruction).
class RecorderInput {
  public:
    virtual ~RecorderInput() = default;
    virtual void dispose() = 0;
};

/// Feeds the frames the cameras render into the recorder, read back asynchronously and scaled to the
/// recorder's size. What is filmed is the cameras' picture: the frame once the last of them has
/// drawn, without the interface and the cameras drawn after them. A frame they do not draw in (their
/// objects inactive) adds no picture. Without rendering nothing is fed (logged).
class CameraInput : public RecorderInput {
  public:
    CameraInput(MP4Recorder& recorder, const RealtimeClock& clock, std::vector<Camera*> cameras);
    ~CameraInput() override;
    /// Delivers the frames still being read back, then stops.
    void dispose() override;
    /// Frames handed to the recorder so far.
    std::int64_t framesDelivered() const { return delivered_; }

  private:
    void take(const CapturedFrame& frame);

    MP4Recorder* recorder_;
    const RealtimeClock* clock_;
    std::unique_ptr<CaptureStream> stream_;
    std::int64_t delivered_ = 0;
};

/// Feeds what the listener hears into the recorder (converted to its channel count).
class AudioInput : public RecorderInput {
  public:
    AudioInput(MP4Recorder& recorder, const RealtimeClock& clock, AudioListener& listener);
    /// What the whole mix of `engine` plays (the desktop player's recording of its run).
    AudioInput(MP4Recorder& recorder, const RealtimeClock& clock, std::shared_ptr<AudioEngine> engine);
    ~AudioInput() override;
    void dispose() override;

  private:
    void take(const AudioBlock& block);

    MP4Recorder* recorder_;
    const RealtimeClock* clock_;
    std::shared_ptr<AudioEngine> engine_;
    int tap_ = 0;
    std::vector<float> converted_;
    bool warned_ = false;
};

} // namespace engine
