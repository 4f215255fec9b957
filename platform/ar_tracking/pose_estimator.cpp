/*
 * Converts between a flat target's pose and its four corners in the frame. Solving and projecting
 * share one set of corner points in metres, so both depend on the same corner order and the same
 * pinhole camera without lens distortion.
 */
#include "platform/ar_tracking/pose_estimator.h"

#include <opencv2/calib3d.hpp>

namespace engine::tracking {
namespace {

std::vector<cv::Point3f> cornerPoints(const TargetRecord& t) {
    const float w = t.widthMetres / 2, h = t.heightMetres / 2;
    // TL, TR, BR, BL with y up, matching the order of the seen corners; another order would pair
    // the wrong points.
    return {{-w, h, 0}, {w, h, 0}, {w, -h, 0}, {-w, -h, 0}};
}

} // namespace

glm::mat4 TargetPose::cameraFromTarget() const {
    glm::mat4 m = glm::mat4_cast(rotation);
    m[3] = glm::vec4(translation, 1);
    return m;
}

glm::mat4 TargetPose::glCameraFromTarget() const {
    // Negates y and z, turning y down and z forward into y up and a view along -z.
    const glm::mat4 flip(glm::vec4(1, 0, 0, 0), glm::vec4(0, -1, 0, 0), glm::vec4(0, 0, -1, 0),
                         glm::vec4(0, 0, 0, 1));
    return flip * cameraFromTarget();
}

std::optional<TargetPose> poseFromCorners(const std::vector<cv::Point2f>& corners, const TargetRecord& target,
                                          const CameraIntrinsics& camera) {
    // Without a real size the distance to the print can't be determined.
    if (corners.size() != 4 || target.widthMetres <= 0 || target.heightMetres <= 0) return std::nullopt;
    cv::Vec3d rvec, tvec;
    if (!cv::solvePnP(cornerPoints(target), corners, camera.matrix(), cv::noArray(), rvec, tvec, false,
                      cv::SOLVEPNP_IPPE))
        return std::nullopt;
    cv::Matx33d r;
    cv::Rodrigues(rvec, r);
    glm::mat3 m;
    // glm indexes the column first, OpenCV the row first.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 3; ++row)
            m[c][row] = float(r(row, c));
    // The timestamp keeps its default of 0 here.
    TargetPose pose;
    pose.rotation = glm::normalize(glm::quat_cast(m));
    pose.translation = glm::vec3(float(tvec[0]), float(tvec[1]), float(tvec[2]));
    for (size_t i = 0; i < 4; ++i)
        pose.corners[i] = {corners[i].x, corners[i].y};
    return pose;
}

std::array<glm::vec2, 4> projectCorners(const TargetPose& pose, const TargetRecord& target,
                                        const CameraIntrinsics& camera) {
    std::array<glm::vec2, 4> out{};
    const glm::mat3 r = glm::mat3_cast(pose.rotation);
    const auto points = cornerPoints(target);
    for (size_t i = 0; i < 4; ++i) {
        const glm::vec3 c = r * glm::vec3(points[i].x, points[i].y, points[i].z) + pose.translation;
        // With fx = 500 and cx = 320, a point at x = 0.1 and z = 0.5 lands at 420 px.
        out[i] = {float(camera.fx * c.x / c.z + camera.cx), float(camera.fy * c.y / c.z + camera.cy)};
    }
    return out;
}

} // namespace engine::tracking
