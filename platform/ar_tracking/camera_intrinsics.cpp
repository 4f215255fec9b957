/*
 * Builds the pinhole figures of a camera from a field of view or a setting text, and carries them
 * over to other frame sizes. Parsing cuts the text into parts and reads each as a number;
 * malformed text ends in std::invalid_argument quoting the whole setting. The field of view stays
 * stored beside the figures, because rescaling derives such a camera anew and only stretches the
 * figures of a calibrated one.
 */
#include "platform/ar_tracking/camera_intrinsics.h"

#include <charconv>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::tracking {
namespace {

[[noreturn]] void fail(std::string_view setting, std::string_view why) {
    throw std::invalid_argument("camera intrinsics setting \"" + std::string(setting) +
                                "\": " + std::string(why));
}

// The whole text must be one number: "640px" stops short of the end and is refused, as is an empty
// part. from_chars also accepts "inf" and "nan", hence the finite check.
double number(std::string_view text, std::string_view setting) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        fail(setting, "\"" + std::string(text) + "\" is not a number");
    return value;
}

std::vector<std::string_view> split(std::string_view text, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    // Running one step past the last character closes the final part, so "a,b," gives three parts,
    // the last one empty.
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == sep) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

} // namespace

CameraIntrinsics CameraIntrinsics::fromFieldOfView(int width, int height, double horizontalFovDeg) {
    CameraIntrinsics k;
    k.width = width;
    k.height = height;
    // Dividing by 360 halves the angle and turns it into radians in one step.
    const double halfFov = horizontalFovDeg * std::numbers::pi / 360.0;
    // For 640 px and 90 degrees this is 320 / tan(45°) = 320.
    k.fx = k.fy = (width / 2.0) / std::tan(halfFov);
    // Pixel centres lie on whole coordinates, so the middle of 640 columns is 319.5.
    k.cx = (width - 1) / 2.0;
    k.cy = (height - 1) / 2.0;
    k.horizontalFovDeg = horizontalFovDeg;
    return k;
}

CameraIntrinsics CameraIntrinsics::parse(std::string_view setting) {
    const size_t colon = setting.find(':');
    const size_t at = setting.find('@');
    // npos is the largest size_t, so the minimum is the separator that comes first, and npos only
    // when both are absent.
    const size_t sizeEnd = std::min(colon, at);
    if (sizeEnd == std::string_view::npos) fail(setting, "expected \"WxH:fx,fy,cx,cy\" or \"WxH@FOV\"");
    auto size = split(setting.substr(0, sizeEnd), 'x');
    if (size.size() != 2) fail(setting, "the frame size must read WxH");
    const double w = number(size[0], setting);
    const double h = number(size[1], setting);
    if (w < 1 || h < 1) fail(setting, "the frame size must be positive");
    if (sizeEnd == at) {
        const double fov = number(setting.substr(at + 1), setting);
        if (fov <= 1 || fov >= 179) fail(setting, "the field of view must lie between 1 and 179 degrees");
        return fromFieldOfView(int(w), int(h), fov);
    }
    auto figures = split(setting.substr(colon + 1), ',');
    if (figures.size() != 4) fail(setting, "expected four figures fx,fy,cx,cy after the colon");
    // horizontalFovDeg stays 0 here, which makes scaledTo stretch these figures instead of
    // deriving new ones.
    CameraIntrinsics k;
    k.width = int(w);
    k.height = int(h);
    k.fx = number(figures[0], setting);
    k.fy = number(figures[1], setting);
    k.cx = number(figures[2], setting);
    k.cy = number(figures[3], setting);
    if (k.fx <= 0 || k.fy <= 0) fail(setting, "focal lengths must be positive");
    return k;
}

CameraIntrinsics CameraIntrinsics::scaledTo(int newWidth, int newHeight) const {
    if (newWidth == width && newHeight == height) return *this;
    if (horizontalFovDeg > 0) return fromFieldOfView(newWidth, newHeight, horizontalFovDeg);
    const double sx = double(newWidth) / width;
    const double sy = double(newHeight) / height;
    CameraIntrinsics k = *this;
    k.width = newWidth;
    k.height = newHeight;
    k.fx = fx * sx;
    k.fy = fy * sy;
    // Pixel centres: x_new + 0.5 = (x_old + 0.5) * s.
    k.cx = (cx + 0.5) * sx - 0.5;
    // Halving 480 rows takes a cy of 239.5 to 240 * 0.5 - 0.5 = 119.5, again the middle row.
    k.cy = (cy + 0.5) * sy - 0.5;
    return k;
}

cv::Matx33d CameraIntrinsics::matrix() const {
    return {fx, 0, cx, 0, fy, cy, 0, 0, 1};
}

} // namespace engine::tracking
