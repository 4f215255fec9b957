#pragma once
// The pose of a print in camera space, from where its four corners are seen.

#include "platform/ar_tracking/camera_intrinsics.h"
#include "platform/ar_tracking/target_dataset.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <array>
#include <optional>
#include <vector>

namespace engine::tracking {

/// Where a target is. Target axes: origin at the print's centre, x to its right edge, y to its top
/// edge, z out of the printed side, in metres. Camera axes: x right, y down, z forward (the view).
struct TargetPose {
    glm::quat rotation{1, 0, 0, 0};     ///< target axes expressed in camera axes
    glm::vec3 translation{0};           ///< the print's centre in camera space, metres
    std::array<glm::vec2, 4> corners{}; ///< the print's corners in the frame (TL, TR, BR, BL), px
    double timestamp = 0;               ///< of the frame the pose comes from

    /// camera <- target transform in the camera axes above.
    glm::mat4 cameraFromTarget() const;
    /// The same for a GL-style camera (x right, y up, looking down -z).
    glm::mat4 glCameraFromTarget() const;
};

/// Pose from the corners seen in the frame (TL, TR, BR, BL), or nothing if it can't be solved.
std::optional<TargetPose> poseFromCorners(const std::vector<cv::Point2f>& corners, const TargetRecord& target,
                                          const CameraIntrinsics& camera);

/// Where the corners of a target at `pose` appear in the frame.
std::array<glm::vec2, 4> projectCorners(const TargetPose& pose, const TargetRecord& target,
                                        const CameraIntrinsics& camera);

} // namespace engine::tracking
