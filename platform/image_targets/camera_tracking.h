#pragma once
// CameraTracking: the real recognition behind platform/ar_tracking.h. Camera pictures are read on
// a thread of their own and tracked on another (platform/ar_tracking/); found/lost changes and
// poses reach the image targets in the first step of each frame.
//
// The dataset is read from the persistent data folder's "Trackset/", where the start-up sequence
// copies it; until it is there (the first start) the backend keeps looking for it.

#include "engine/image/texture.h"
#include "platform/ar_tracking.h"
#include "platform/ar_tracking/camera_intrinsics.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace engine::tracking {
class Tracker;
class CameraFeed;
struct Frame;
} // namespace engine::tracking

namespace engine {

struct CameraTrackingOptions {
    std::string datasetFolder; ///< holds VestroPlus.dat (persistent data + "/Trackset")
    std::string camera =
        "v4l2:/dev/video0";                ///< frame source setting, see platform/ar_tracking/frame_source.h
    std::string intrinsics = "640x480@60"; ///< "WxH:fx,fy,cx,cy" or "WxH@FOV"
};

class CameraTracking : public TrackingBackend {
  public:
    /// Checks the settings (camera and intrinsics); the dataset may come later. Null + error on failure.
    static std::unique_ptr<CameraTracking> open(const CameraTrackingOptions& options, std::string& error);
    ~CameraTracking() override;

    std::vector<TrackingChange> poll() override;
    std::optional<TargetPose> pose(const std::string& target) const override;
    /// Through the tracker's warp of the print's surface (Tracker::surfacePoint).
    std::optional<glm::vec2> surfacePoint(const std::string& target, glm::vec2 printPoint) const override;

    /// Whether the dataset has been loaded and pictures are being tracked.
    bool running() const { return tracker_ != nullptr; }
    /// The newest camera picture as RGB rows bottom-up (for the AR view's background), if any.
    bool cameraPicture(Texture2D& into) const override;
    /// The tracking camera's lens, scaled to the size of the pictures it delivers.
    std::optional<CameraLens> lens() const override;

    /// Camera-space pose of the tracker (OpenCV axes) to the app's: the image target's own axes
    /// are x along the print's right edge, y out of the printed side, z towards its top edge.
    static TargetPose fromGlCamera(const glm::mat4& glCameraFromTarget);

  private:
    CameraTracking() = default;
    void tryStart();

    CameraTrackingOptions options_;
    tracking::CameraIntrinsics camera_; ///< parsed from options_.intrinsics
    std::unique_ptr<tracking::Tracker> tracker_;
    std::unique_ptr<tracking::CameraFeed> feed_;
    std::chrono::steady_clock::time_point nextTry_{};
    bool reportedMissing_ = false;
};

} // namespace engine
