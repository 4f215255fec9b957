/*
 * Runs a thread that takes frames from a source, hands each to the tracker and keeps the newest
 * for latestFrame, which returns a copy under the mutex.
 */
#include "platform/ar_tracking/camera_feed.h"

#include "engine/core/log.h"

#include <chrono>

namespace engine::tracking {

// The thread starts in this list, so members that run() uses must be declared before thread_.
CameraFeed::CameraFeed(std::unique_ptr<FrameSource> source, Tracker& tracker, bool paced)
    : source_(std::move(source)), tracker_(tracker), paced_(paced), thread_([this] { run(); }) {}

CameraFeed::~CameraFeed() {
    // Set before the source is closed, so that run() leaves without logging that the source ended.
    stopping_ = true;
    if (auto* pushed = dynamic_cast<PushedFrameSource*>(source_.get())) pushed->close();
    if (thread_.joinable()) thread_.join();
}

void CameraFeed::run() {
    const auto start = std::chrono::steady_clock::now();
    while (!stopping_) {
        auto frame = source_->next();
        if (!frame) break;
        // Timestamps count seconds from the start of run(): a frame at 0.5 waits until half a
        // second has passed.
        if (paced_) std::this_thread::sleep_until(start + std::chrono::duration<double>(frame->timestamp));
        tracker_.pushFrame(frame->image, frame->timestamp);
        ++framesRead_;
        std::lock_guard lock(mutex_);
        latest_ = std::move(frame);
    }
    if (!stopping_) engine::Log::write("tracking camera source ended: " + source_->describe());
    ended_ = true;
}

std::optional<Frame> CameraFeed::latestFrame() const {
    std::lock_guard lock(mutex_);
    return latest_;
}

} // namespace engine::tracking
