#pragma once
// Image-target tracker: frames go in from any thread, the work runs on a worker thread on the newest
// frame (older waiting frames are dropped), and found/lost events and poses come out on the thread
// that calls poll() once per frame. Nothing is raised from the worker.
//
//   Tracker tracker(TargetDataset::load(persistentData / kDatasetFolder),
//                   CameraIntrinsics::fromFieldOfView(640, 480, 60));
//   CameraFeed feed(openFrameSource("v4l2:/dev/video0"), tracker);   // or tracker.pushFrame(...)
//   ... each frame, on the main thread:
//   for (const TrackingEvent& e : tracker.poll()) { /* found / lost of e.target */ }
//   if (auto pose = tracker.pose("Siren_Wagon_Frenzy_Unlocked")) { /* pose->glCameraFromTarget() */ }

#include "platform/ar_tracking/camera_intrinsics.h"
#include "platform/ar_tracking/pose_estimator.h"
#include "platform/ar_tracking/target_dataset.h"
#include "platform/ar_tracking/tracking_core.h"

#include <opencv2/core.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace engine::tracking {

struct TrackingEvent {
    TrackingEventType type;
    std::string target; ///< the target's name when the event was polled
    double timestamp;   ///< of the frame that decided it
};

struct TrackerStats {
    uint64_t pushed = 0;    ///< frames handed to pushFrame/pushGray
    uint64_t processed = 0; ///< frames the tracking work ran on
    uint64_t dropped = 0;   ///< frames replaced by a newer one before the work reached them
};

class Tracker {
  public:
    /// Takes the dataset; `camera` describes the frames (it is rescaled if frames come at another size).
    Tracker(TargetDataset dataset, const CameraIntrinsics& camera, const TrackerSettings& settings = {});
    /// Stops the worker; a frame being processed is finished first.
    ~Tracker();
    Tracker(const Tracker&) = delete;
    Tracker& operator=(const Tracker&) = delete;

    /// Hands over a frame (BGR, BGRA or grey, 8 bits); it is copied. Any thread.
    void pushFrame(const cv::Mat& image, double timestamp);
    /// Hands over grey pixels (`stride` bytes per row); they are copied. Any thread.
    /// Throws std::invalid_argument for a null buffer, an empty size or a stride shorter than a row.
    void pushGray(const uint8_t* pixels, int width, int height, size_t stride, double timestamp);

    /// Main thread, once per frame: the events decided since the last poll, in order, and the poses
    /// that pose() returns until the next poll.
    std::vector<TrackingEvent> poll();

    /// The filtered pose of the named target as of the last poll, while it is found.
    std::optional<TargetPose> pose(std::string_view name) const;
    /// Whether the named target is found as of the last poll.
    bool isFound(std::string_view name) const;
    /// Where a point of the named target's picture (px of the picture it was built from) lay in the
    /// last frame it was seen in, as of the last poll, while it is found: on the print as it curves
    /// and wrinkles, which the pose, the print's best rigid placement, does not follow. Unfiltered;
    /// nothing when the surface is not followed (TrackerSettings::followSurface).
    std::optional<cv::Point2f> surfacePoint(std::string_view name, cv::Point2f picturePx) const;

    /// Renames every target currently called `from`; returns how many were renamed. Main thread.
    int rename(std::string_view from, std::string_view to);
    /// The targets' current names, in dataset order.
    const std::vector<std::string>& targetNames() const { return names_; }
    const TargetDataset& dataset() const { return dataset_; }

    /// Blocks until every pushed frame has been processed or dropped; false on timeout.
    bool waitUntilIdle(std::chrono::milliseconds timeout);
    TrackerStats stats() const;

  private:
    struct Outbox {
        std::vector<CoreEvent> events;
        std::vector<std::optional<TargetPose>> poses;
        std::vector<SurfaceWarp> surfaces;
    };

    void submit(cv::Mat gray, double timestamp);
    void run(cv::Mat gray, double timestamp);
    void workerLoop();

    TargetDataset dataset_;
    TrackerSettings settings_;
    TrackingCore core_;

    // Main-thread state, refreshed by poll().
    std::vector<std::string> names_;
    std::vector<std::optional<TargetPose>> poses_;
    std::vector<SurfaceWarp> surfaces_;

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::optional<std::pair<cv::Mat, double>> pending_;
    bool busy_ = false;
    bool stopping_ = false;
    Outbox outbox_;
    TrackerStats stats_;
    std::mutex coreMutex_; // pushFrame without a worker may come from several threads
    std::thread worker_;
};

} // namespace engine::tracking
