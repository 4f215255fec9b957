#include "synthetic_scene.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::tracking::testing {

std::filesystem::path sampleFolder() {
    const std::filesystem::path folder = "/usr/share/doc/opencv-doc/examples/data";
    return std::filesystem::exists(folder / "box.png") ? folder : std::filesystem::path();
}

cv::Mat samplePicture(const std::string& name) {
    const auto folder = sampleFolder();
    if (folder.empty()) return {};
    return cv::imread((folder / name).string(), cv::IMREAD_COLOR);
}

cv::Mat makePrint(uint64_t seed, cv::Size size) {
    cv::RNG rng(seed);
    cv::Mat print(size, CV_8UC3);
    print.setTo(cv::Scalar(rng.uniform(150, 255), rng.uniform(150, 255), rng.uniform(150, 255)));
    auto colour = [&] { return cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)); };
    auto point = [&] { return cv::Point(rng.uniform(0, size.width), rng.uniform(0, size.height)); };
    const int area = size.width * size.height;
    const int shapes = std::max(60, area / 1500);
    for (int i = 0; i < shapes; ++i) {
        const int r = rng.uniform(4, std::max(6, size.width / 12));
        switch (rng.uniform(0, 4)) {
        case 0:
            cv::circle(print, point(), r, colour(), rng.uniform(-1, 4), cv::LINE_AA);
            break;
        case 1: {
            const cv::Point p = point();
            cv::rectangle(print, p, p + cv::Point(rng.uniform(-r, r), rng.uniform(-r, r)), colour(),
                          rng.uniform(-1, 4));
            break;
        }
        case 2:
            cv::line(print, point(), point(), colour(), rng.uniform(1, 4), cv::LINE_AA);
            break;
        default: {
            const char* words[] = {"VESTRO", "42", "ok!", "tiger", "print", "#7", "wave", "zig"};
            cv::putText(print, words[rng.uniform(0, 8)], point(), rng.uniform(0, 8), rng.uniform(0.4, 1.6),
                        colour(), rng.uniform(1, 3), cv::LINE_AA);
        }
        }
    }
    return print;
}

cv::Mat makeBackground(cv::Size size, int which) {
    const char* photos[] = {"building.jpg", "fruits.jpg", "baboon.jpg", "starry_night.jpg"};
    cv::Mat photo = samplePicture(photos[std::abs(which) % 4]);
    cv::Mat out;
    if (!photo.empty()) {
        const double scale = std::max(double(size.width) / photo.cols, double(size.height) / photo.rows);
        cv::resize(photo, photo, cv::Size(), scale, scale, cv::INTER_AREA);
        out = photo(cv::Rect((photo.cols - size.width) / 2, (photo.rows - size.height) / 2, size.width,
                             size.height))
                  .clone();
    } else {
        out = makePrint(9000 + uint64_t(which), size);
        cv::GaussianBlur(out, out, cv::Size(0, 0), 2.0);
    }
    return out;
}

namespace {

cv::Matx33d axisRotation(int axis, double deg) {
    const double a = deg * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    if (axis == 0) return {1, 0, 0, 0, c, -s, 0, s, c};
    if (axis == 1) return {c, 0, s, 0, 1, 0, -s, 0, c};
    return {c, -s, 0, s, c, 0, 0, 0, 1};
}

} // namespace

ViewTruth viewOf(const CameraIntrinsics& camera, cv::Size printSize, double widthMetres,
                 const PrintView& view) {
    const double heightMetres = widthMetres * printSize.height / printSize.width;
    const cv::Matx33d facing(1, 0, 0, 0, -1, 0, 0, 0, -1);
    ViewTruth truth;
    truth.rotation =
        facing * axisRotation(1, view.panDeg) * axisRotation(0, view.tiltDeg) * axisRotation(2, view.rollDeg);
    const double distance = camera.fx * widthMetres / (view.fill * camera.width);
    truth.translation = cv::Vec3d(view.shift.x * camera.width * distance / camera.fx,
                                  view.shift.y * camera.height * distance / camera.fy, distance);
    const cv::Matx33d toMetres(widthMetres / printSize.width, 0, -widthMetres / 2, 0,
                               -heightMetres / printSize.height, heightMetres / 2, 0, 0, 1);
    const auto& r = truth.rotation;
    const cv::Matx33d rt(r(0, 0), r(0, 1), truth.translation[0], r(1, 0), r(1, 1), truth.translation[1],
                         r(2, 0), r(2, 1), truth.translation[2]);
    truth.homography = camera.matrix() * rt * toMetres;
    const std::vector<cv::Point2f> corners = {{0, 0},
                                              {float(printSize.width), 0},
                                              {float(printSize.width), float(printSize.height)},
                                              {0, float(printSize.height)}};
    cv::perspectiveTransform(corners, truth.corners, cv::Mat(truth.homography));
    return truth;
}

void drawPrint(cv::Mat& frame, const cv::Mat& print, const cv::Matx33d& homography) {
    cv::Mat warped, mask;
    cv::warpPerspective(print, warped, cv::Mat(homography), frame.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT);
    cv::warpPerspective(cv::Mat(print.size(), CV_8U, cv::Scalar(255)), mask, cv::Mat(homography),
                        frame.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT);
    warped.copyTo(frame, mask);
}

double maxCornerError(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b) {
    double worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, double(cv::norm(a[i] - b[i])));
    return a.size() == b.size() ? worst : 1e9;
}

double medianCornerError(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    std::vector<double> d;
    for (size_t i = 0; i < a.size(); ++i)
        d.push_back(cv::norm(a[i] - b[i]));
    std::sort(d.begin(), d.end());
    return d.size() % 2 ? d[d.size() / 2] : (d[d.size() / 2 - 1] + d[d.size() / 2]) / 2;
}

cv::Mat toGray(const cv::Mat& bgr) {
    cv::Mat gray;
    if (bgr.channels() == 1) return bgr.clone();
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    return gray;
}

} // namespace engine::tracking::testing
