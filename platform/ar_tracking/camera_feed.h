#pragma once
// Pumps a frame source into a tracker on a thread of its own: reading a camera blocks until the next
// picture, which must never hold up the frame loop. The newest picture is kept for drawing the
// camera view behind the content.

#include "platform/ar_tracking/frame_source.h"
#include "platform/ar_tracking/tracker.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace engine::tracking {

class CameraFeed {
  public:
    /// Starts reading at once; the tracker must outlive the feed. With `paced`, pictures are handed
    /// over no faster than their timestamps say, so a file or a still picture plays like a camera.
    CameraFeed(std::unique_ptr<FrameSource> source, Tracker& tracker, bool paced = true);
    /// Stops reading (waits for the read under way; a camera delivers within a frame time).
    ~CameraFeed();
    CameraFeed(const CameraFeed&) = delete;
    CameraFeed& operator=(const CameraFeed&) = delete;

    /// The newest picture read, if any. Any thread.
    std::optional<Frame> latestFrame() const;
    /// True once the source has no more pictures (end of a file or sequence).
    bool ended() const { return ended_; }
    /// Pictures read so far.
    uint64_t framesRead() const { return framesRead_; }

  private:
    void run();

    std::unique_ptr<FrameSource> source_;
    Tracker& tracker_;
    bool paced_;
    mutable std::mutex mutex_;
    std::optional<Frame> latest_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> ended_{false};
    std::atomic<uint64_t> framesRead_{0};
    std::thread thread_;
};

} // namespace engine::tracking
