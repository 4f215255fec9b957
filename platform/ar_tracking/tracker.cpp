/*
 * Takes camera frames from any thread, runs the tracking core on them and holds the results until
 * the main thread asks. A pushed frame becomes an owned grey image, which goes through a one-frame
 * slot to the worker or, without a worker, is processed inside the push. Results collect in an
 * outbox under the mutex, and poll() copies them into main-thread state that the name lookups read
 * without locking. Lookups therefore change only when poll() or rename() runs.
 */
#include "platform/ar_tracking/tracker.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace engine::tracking {

Tracker::Tracker(TargetDataset dataset, const CameraIntrinsics& camera, const TrackerSettings& settings)
    : dataset_(std::move(dataset)), settings_(settings),
      core_(dataset_.targets(), camera, settings, dataset_.searchTables()), poses_(dataset_.size()) {
    for (const auto& t : dataset_.targets())
        names_.push_back(t.name);
    // Sized before any frame arrives, so a poll that comes first still leaves one empty pose per
    // target for pose() to index.
    outbox_.poses.resize(dataset_.size());
    // Started last, since the worker uses the core and the outbox at once.
    if (settings_.worker) worker_ = std::thread([this] { workerLoop(); });
}

Tracker::~Tracker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void Tracker::pushFrame(const cv::Mat& image, double timestamp) {
    CV_Assert(image.depth() == CV_8U);
    cv::Mat gray;
    switch (image.channels()) {
    case 1:
        gray = image.clone();
        break;
    case 3:
        cv::cvtColor(image, gray, cv::COLOR_BGR2GRAY);
        break;
    case 4:
        cv::cvtColor(image, gray, cv::COLOR_BGRA2GRAY);
        break;
    default:
        CV_Error(cv::Error::StsBadArg, "frames must have 1, 3 or 4 channels");
    }
    submit(std::move(gray), timestamp);
}

void Tracker::pushGray(const uint8_t* pixels, int width, int height, size_t stride, double timestamp) {
    if (!pixels || width <= 0 || height <= 0 || stride < size_t(width))
        throw std::invalid_argument("Tracker::pushGray: " + std::to_string(width) + "x" +
                                    std::to_string(height) + " pixels with a stride of " +
                                    std::to_string(stride) + " bytes is not a picture");
    // The const_cast only satisfies the Mat constructor: the view is read once, by the clone that
    // drops the row padding.
    const cv::Mat view(height, width, CV_8UC1, const_cast<uint8_t*>(pixels), stride);
    submit(view.clone(), timestamp);
}

void Tracker::submit(cv::Mat gray, double timestamp) {
    if (!settings_.worker) {
        {
            std::lock_guard lock(mutex_);
            ++stats_.pushed;
        }
        // Taken after mutex_ is released, because run() locks mutex_ itself and a std::mutex can't
        // be locked twice by one thread.
        std::lock_guard coreLock(coreMutex_);
        run(std::move(gray), timestamp);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        ++stats_.pushed;
        // The slot holds one frame: three pushes while the worker is busy add 3 to pushed and 2 to
        // dropped, and the last one is processed.
        if (pending_) ++stats_.dropped;
        pending_.emplace(std::move(gray), timestamp);
    }
    wake_.notify_one();
}

void Tracker::run(cv::Mat gray, double timestamp) {
    // Runs without mutex_, so pushes and polls don't wait for the tracking work.
    FrameReport report = core_.process(gray, timestamp);
    std::lock_guard lock(mutex_);
    ++stats_.processed;
    // Events are appended because several frames may pass between polls; poses are replaced, as
    // only the newest count.
    outbox_.events.insert(outbox_.events.end(), report.events.begin(), report.events.end());
    outbox_.surfaces.resize(report.poses.size());
    for (size_t t = 0; t < report.poses.size(); ++t)
        if (report.poses[t]) outbox_.surfaces[t] = core_.surface(int(t));
    outbox_.poses = std::move(report.poses);
}

void Tracker::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || pending_; });
        if (stopping_) return;
        auto [gray, timestamp] = std::move(*pending_);
        pending_.reset();
        // Set under the same lock that empties the slot, so waitUntilIdle() can't mistake a frame
        // just taken for idleness.
        busy_ = true;
        lock.unlock();
        run(std::move(gray), timestamp);
        lock.lock();
        busy_ = false;
        if (!pending_) idle_.notify_all();
    }
}

std::vector<TrackingEvent> Tracker::poll() {
    std::vector<CoreEvent> events;
    {
        std::lock_guard lock(mutex_);
        events.swap(outbox_.events);
        poses_ = outbox_.poses;
        surfaces_ = outbox_.surfaces;
    }
    std::vector<TrackingEvent> out;
    out.reserve(events.size());
    for (const auto& e : events)
        out.push_back({e.type, names_[size_t(e.target)], e.timestamp});
    return out;
}

std::optional<TargetPose> Tracker::pose(std::string_view name) const {
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return poses_[i];
    return std::nullopt;
}

bool Tracker::isFound(std::string_view name) const {
    return pose(name).has_value();
}

std::optional<cv::Point2f> Tracker::surfacePoint(std::string_view name, cv::Point2f picturePx) const {
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] != name || !poses_[i] || i >= surfaces_.size() || !surfaces_[i].valid()) continue;
        const TargetRecord& target = dataset_.targets()[i];
        // Scales picture pixels to reference pixels: with a 2000 px picture and a 500 px
        // reference, x = 800 becomes 200.
        return surfaces_[i].toFrame(
            picturePx * (float(target.referenceSize.width) / float(std::max(1, target.imageWidth))));
    }
    return std::nullopt;
}

int Tracker::rename(std::string_view from, std::string_view to) {
    int n = 0;
    for (auto& name : names_) {
        if (name == from) {
            name = std::string(to);
            ++n;
        }
    }
    return n;
}

bool Tracker::waitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    if (!settings_.worker) return true;
    return idle_.wait_for(lock, timeout, [&] { return !pending_ && !busy_; });
}

TrackerStats Tracker::stats() const {
    std::lock_guard lock(mutex_);
    return stats_;
}

} // namespace engine::tracking
