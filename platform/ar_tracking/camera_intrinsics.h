#pragma once
// Pinhole camera model of the tracking camera (no lens distortion: phone and web cameras deliver
// frames that are already corrected well enough for print-sized targets).

#include <opencv2/core.hpp>

#include <string_view>

namespace engine::tracking {

struct CameraIntrinsics {
    int width = 0;  ///< frame width the figures below belong to, px
    int height = 0; ///< frame height, px
    double fx = 0, fy = 0, cx = 0, cy = 0;
    /// Set when the camera is known only by its horizontal field of view (degrees); 0 when calibrated.
    double horizontalFovDeg = 0;

    /// A camera whose horizontal field of view is `horizontalFovDeg`, square pixels, centred principal point.
    static CameraIntrinsics fromFieldOfView(int width, int height, double horizontalFovDeg);

    /// Reads a setting: "WxH:fx,fy,cx,cy" (calibrated) or "WxH@FOV" (horizontal field of view in degrees).
    /// Throws std::invalid_argument naming the setting text when it is malformed.
    static CameraIntrinsics parse(std::string_view setting);

    /// The same camera delivering frames of another size (the image is scaled, not cropped). A camera
    /// known only by its field of view keeps it across the new width, with square pixels, whatever
    /// the new frames' shape (a still picture of a print need not be 4:3).
    CameraIntrinsics scaledTo(int newWidth, int newHeight) const;

    /// The 3x3 camera matrix.
    cv::Matx33d matrix() const;

    /// True when the figures can be used (positive size and focal lengths).
    bool valid() const { return width > 0 && height > 0 && fx > 0 && fy > 0; }
};

} // namespace engine::tracking
