#pragma once
// The tracking work of one frame, on the calling thread: follow the targets already in view, look for
// new ones on a schedule, apply the found/lost hysteresis and filter the poses. Tracker runs it on a
// worker thread; tests and benchmarks can drive it directly, frame by frame.

#include "platform/ar_tracking/camera_intrinsics.h"
#include "platform/ar_tracking/one_euro_filter.h"
#include "platform/ar_tracking/optical_flow_tracker.h"
#include "platform/ar_tracking/pose_estimator.h"
#include "platform/ar_tracking/reference_refiner.h"
#include "platform/ar_tracking/surface_follower.h"
#include "platform/ar_tracking/target_dataset.h"
#include "platform/ar_tracking/target_detector.h"

#include <opencv2/core.hpp>

#include <optional>
#include <vector>

namespace engine::tracking {

struct TrackerSettings {
    int foundFrames = 2;   ///< consecutive frames a target must be seen before it counts as found
    int lostFrames = 3;    ///< consecutive frames a found target must be missed before it counts as lost
    int redetectEvery = 4; ///< frames between searches for new targets while others are followed
    /// While targets are followed, each scheduled search covers one of this many overlapping
    /// horizontal bands of the frame in turn, so no single frame pays for a whole-frame search.
    int searchBands = 6;
    int maxTargets = 4;            ///< targets followed at once
    int minTrackedPoints = 10;     ///< points that must agree for a target to count as seen
    int flowPointsPerTarget = 64;  ///< points followed from frame to frame per target
    double minShareInFrame = 0.15; ///< of the print's area; less and it counts as out of view
    /// Re-alignments of a new detection, each starting from the one before: a detection's homography
    /// may fit one part of the print only, and each pass brings more of the print's points within
    /// reach. Three instead of one: wrong poses on 1,500 hard views 7 -> 4 (bench_ar_tracking).
    int detectionAlignPasses = 3;
    /// The least agreement (Alignment::agreement) a new detection's last alignment needs. Every
    /// wrong pose on 1,500 hard views (the right print 20-70 px off) scored under 0.06 and every
    /// right one over 0.17 (bench_ar_tracking).
    double minAgreement = 0.12;
    DetectorSettings detector;
    PoseFilterSettings filter;
    /// Follow each seen print's surface with a warp (where its points lie when it is not flat).
    bool followSurface = true;
    SurfaceWarpSettings surface;
    bool worker = true; ///< Tracker only: process frames on a worker thread (false: inside pushFrame)
};

enum class TrackingEventType { Found, Lost };

struct CoreEvent {
    TrackingEventType type;
    int target;       ///< index into the dataset
    double timestamp; ///< of the frame that decided it
};

struct FrameReport {
    std::vector<CoreEvent> events;                ///< in the order they happened
    std::vector<std::optional<TargetPose>> poses; ///< per target: the filtered pose while found
    bool detectionRan = false;                    ///< whether this frame searched for new targets
};

/// px: frames with a shorter side show nothing (they are counted, so found prints get lost).
inline constexpr int kMinFrameSide = 32;

class TrackingCore {
  public:
    /// The targets must outlive the core.
    TrackingCore(const std::vector<TargetRecord>& targets, const CameraIntrinsics& camera,
                 const TrackerSettings& settings = {});

    /// Processes one 8-bit grey frame.
    FrameReport process(const cv::Mat& gray, double timestamp);

    /// Forgets every target and the previous frame, without events (the next frame starts from scratch).
    void reset();

    /// Whether the target was seen in the last frame (before hysteresis).
    bool seen(int target) const { return live_[size_t(target)].seen; }
    /// The unfiltered homography (reference px -> frame px) of the last frame the target was seen in.
    const cv::Matx33d& homography(int target) const { return live_[size_t(target)].homography; }
    /// Where each point of the target (reference px) lay in the last frame it was seen in, bent or
    /// wrinkled as it is (flat on the homography in the first frame of a sighting); the pose stays
    /// the rigid fit.
    const SurfaceWarp& surface(int target) const { return live_[size_t(target)].surface; }

  private:
    struct Live {
        bool seen = false;
        cv::Matx33d homography;
        std::vector<cv::Point2f> points; // frame positions of the target's tracking points
        std::vector<uchar> inFrame;
        int hits = 0, misses = 0;
        bool found = false;
        PoseFilter filter;
        std::optional<TargetPose> pose;
        SurfaceWarp surface;
    };

    void followSeenTargets(const cv::Mat& gray);
    /// Re-aligns the target from `guess` and takes it as seen; a `fresh` detection gets more passes
    /// and must look like the print where it lands.
    bool accept(size_t index, const cv::Mat& gray, const cv::Matx33d& guess, bool fresh = false);
    void searchNewTargets(const cv::Mat& gray, const cv::Rect& region);
    cv::Rect nextSearchBand(cv::Size frame);
    void updateHysteresis(double timestamp, FrameReport& report);
    void followSurfaces(const cv::Mat& gray);

    const std::vector<TargetRecord>& targets_;
    CameraIntrinsics baseCamera_, camera_;
    TrackerSettings settings_;
    TargetDetector detector_;
    ReferenceRefiner refiner_;
    SurfaceFollower surfaces_;
    OpticalFlowTracker flow_;
    std::vector<Live> live_;
    long frameIndex_ = 0;
    long lastSearch_ = -1000000;
    int nextBand_ = 0;
};

} // namespace engine::tracking
