#pragma once
// VideoDecoder: reads a video file or address with FFmpeg and hands out, in file order, picture
// frames as RGBA rows bottom-up (the engine's texture layout) and sound as interleaved float
// samples resampled to the rate and channel count asked for. One thread at a time; VideoReader
// runs one on a worker thread for the player.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

/// A video that cannot be opened or decoded; the message names the file or address.
class MediaError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct VideoInfo {
    bool hasVideo = false;
    bool hasAudio = false;
    int width = 0;
    int height = 0;
    double frameRate = 0; ///< frames per second (0 without a picture)
    double duration = 0;  ///< seconds, 0 when the container does not say
    int audioTracks = 0;  ///< sound streams in the file; the decoder plays the main one
};

struct VideoFrame {
    double time = 0;                ///< seconds from the start of the video
    std::vector<std::uint8_t> rgba; ///< width × height × 4 bytes, bottom row first
};

struct AudioChunk {
    double time = 0;            ///< seconds from the start of the video
    std::vector<float> samples; ///< interleaved, at the decoder's output rate and channels
};

class VideoDecoder {
  public:
    /// Opens a file path or an address FFmpeg can read. Sound is resampled to `audioRate` Hz with
    /// `audioChannels` (1 or 2) channels. `cancelled`, when given, is asked while FFmpeg waits on
    /// the network: true gives up the wait (the call then throws). Throws MediaError naming the source.
    VideoDecoder(const std::string& source, int audioRate, int audioChannels = 2,
                 std::function<bool()> cancelled = {});
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    const VideoInfo& info() const { return info_; }
    int audioRate() const { return audioRate_; }
    int audioChannels() const { return audioChannels_; }

    enum class Item { Picture, Sound, End };
    /// Decodes on until the next picture (into `frame`, its buffer reused) or stretch of sound (into
    /// `sound`); End once the file is over. A damaged packet is skipped; an unreadable source
    /// throws MediaError.
    Item next(VideoFrame& frame, AudioChunk& sound);
    /// Goes back to the start of the video. Throws MediaError when the source cannot seek.
    void rewind();
    /// Sound packets are skipped unread while off (on by default).
    void setAudioEnabled(bool on) { audioEnabled_ = on; }

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    VideoInfo info_;
    int audioRate_;
    int audioChannels_;
    bool audioEnabled_ = true;
};

} // namespace engine
