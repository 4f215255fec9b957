#pragma once
// VideoReader: a VideoDecoder on a worker thread that keeps a short queue of decoded pictures and
// sound ahead of playback, so the main thread only copies what is due and never waits on FFmpeg.
// Opening the source happens on the worker too; state() tells when it is ready or has failed.

#include "engine/media/video_decoder.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class VideoReader {
  public:
    /// Starts opening `source` on a worker thread; sound comes at `audioRate` Hz stereo.
    VideoReader(std::string source, int audioRate);
    /// Stops the worker and waits for it.
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    enum class State { Opening, Ready, Failed };
    /// Ready once the source is open and its first picture (if it has pictures) is decoded.
    State state() const { return state_.load(); }
    /// Why it failed (names the source); empty otherwise.
    std::string error() const;
    /// What the source holds; valid once Ready.
    const VideoInfo& info() const { return info_; }

    /// The latest picture whose time is at most `upTo` (older ones due are dropped), if any.
    std::optional<VideoFrame> takeFrame(double upTo);
    /// The earliest picture queued, whatever its time (what a prepared player shows first).
    std::optional<VideoFrame> takeFirstFrame();
    /// Every stretch of sound starting before `upTo`, in order.
    std::vector<AudioChunk> takeSound(double upTo);
    /// Hands a picture's buffer back for reuse.
    void recycle(VideoFrame&& frame);
    /// True when the worker reached the end and everything decoded has been taken.
    bool finished() const;
    /// Starts over from the beginning: queues are dropped and decoding restarts at time 0.
    void rewind();

  private:
    void run();
    bool wantsMore() const;

    std::string source_;
    int audioRate_;
    VideoInfo info_;
    std::atomic<State> state_{State::Opening};
    std::atomic<bool> cancel_{false}; // cuts FFmpeg's network waits short when the reader goes
    std::string error_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<VideoFrame> frames_;
    std::deque<AudioChunk> sound_;
    std::vector<VideoFrame> spare_;
    double soundSeconds_ = 0; // queued in sound_
    bool ended_ = false;
    bool rewindAsked_ = false;
    bool quit_ = false;
    std::thread worker_;
};

} // namespace engine
