#pragma once
// Mp4Writer: encodes pictures and sound into an MP4 file with FFmpeg (H.264 through x264, AAC).
//
//   engine::Mp4WriterOptions o;              // 30 fps, 44,100 Hz stereo, 5,909,760 bit/s, key frame every 3 s
//   o.width = 540; o.height = 960;
//   engine::Mp4Writer writer("out.mp4", o);  // throws MediaError when the file or an encoder cannot open
//   writer.writeVideo(frame.pixels, 540, 960, engine::PixelFormat::RGBA32, t);   // rows bottom-up
//   writer.writeAudio(samples, t);           // interleaved floats at the options' rate and channels
//   writer.finish();                         // flushes and closes; throws MediaError on failure
//
// Timestamps are seconds from the start of the recording: a picture is placed in the frame slot
// nearest its time (a second picture for the same slot is dropped, a skipped slot stays a gap, so a
// slow frame never shortens the video); sound runs on by its sample count, and a stretch that starts
// later than the sound written so far is preceded by silence to keep the two in step.
// H.264 needs even sizes: odd ones are rounded down and the extra row or column is cut off the
// picture (top and right), which is logged once. One thread at a time; a writer destroyed before
// finish() deletes its partial file.

#include "engine/image/texture.h"
#include "engine/media/video_decoder.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace engine {

struct Mp4WriterOptions {
    int width = 0;  ///< pixels; rounded down to even
    int height = 0; ///< pixels; rounded down to even
    int frameRate = 30;
    int audioSampleRate = 44100; ///< Hz
    int audioChannels = 2;       ///< 1 or 2; 0 writes no sound track
    std::int64_t bitRate = 5909760;
    int keyFrameInterval = 3;           ///< seconds between key frames
    std::string preset = "veryfast";    ///< x264's speed preset
    int threads = 0;                    ///< x264 threads; 0 lets it choose
};

class Mp4Writer {
  public:
    /// Creates the file and opens the encoders. Throws MediaError (naming the file) for sizes under 2
    /// pixels, a rate or channel count out of range, a missing encoder or an unwritable file.
    Mp4Writer(std::string path, const Mp4WriterOptions& options);
    /// Deletes the file unless finish() succeeded.
    ~Mp4Writer();
    Mp4Writer(const Mp4Writer&) = delete;
    Mp4Writer& operator=(const Mp4Writer&) = delete;

    const std::string& path() const { return path_; }
    /// The encoded size (the options' size rounded down to even).
    int width() const { return width_; }
    int height() const { return height_; }
    const Mp4WriterOptions& options() const { return options_; }

    /// Encodes a picture of `width` × `height` pixels (rows bottom-up, tightly packed) shown at `time`
    /// seconds. A picture larger than the encoded size is cut to it (bottom-left kept); a smaller one,
    /// or one whose time slot is already taken or lies before the first, is dropped (returns false).
    /// Throws MediaError when encoding fails.
    bool writeVideo(std::span<const std::uint8_t> pixels, int width, int height, PixelFormat format,
                    double time);
    /// Encodes interleaved float samples (-1..1) that start at `time` seconds. Ignored without a sound
    /// track. Throws MediaError when encoding fails.
    void writeAudio(std::span<const float> samples, double time);
    /// Flushes the encoders and completes the file. Throws MediaError (the file is then deleted).
    void finish();
    bool finished() const { return finished_; }

    /// Pictures encoded so far, and pictures dropped because their slot was taken or they did not fit.
    std::int64_t framesWritten() const { return framesWritten_; }
    std::int64_t framesDropped() const { return framesDropped_; }
    /// Sample frames (one per channel set) of sound taken so far, silence fill included.
    std::int64_t audioFramesWritten() const { return audioFrames_; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    Mp4WriterOptions options_;
    int width_ = 0;
    int height_ = 0;
    bool finished_ = false;
    std::int64_t framesWritten_ = 0;
    std::int64_t framesDropped_ = 0;
    std::int64_t audioFrames_ = 0;
};

} // namespace engine
