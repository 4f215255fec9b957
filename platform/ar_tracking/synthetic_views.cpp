/*
 * Makes frames whose right answer is known and measures how far a found answer lies from it. A
 * print drawn from a seed is posed by viewOf, which yields the homography and the four frame
 * corners; drawPrint warps the print through that homography onto a background, and applyTroubles
 * then spoils the frame, using the corners to place its block. The two error functions compare
 * corner lists by position. Nothing is kept between calls: random values come from generators
 * seeded by the arguments.
 */
#include "platform/ar_tracking/synthetic_views.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::tracking::synthetic {

cv::Mat makePrint(uint64_t seed, cv::Size size) {
    cv::RNG rng(seed);
    cv::Mat print(size, CV_8UC3);
    print.setTo(cv::Scalar(rng.uniform(150, 255), rng.uniform(150, 255), rng.uniform(150, 255)));
    auto colour = [&] { return cv::Scalar(rng.uniform(0, 255), rng.uniform(0, 255), rng.uniform(0, 255)); };
    auto point = [&] { return cv::Point(rng.uniform(0, size.width), rng.uniform(0, size.height)); };
    const int area = size.width * size.height;
    // 640x480 gives 307200 / 1500 = 204 shapes; below 90000 px the floor of 60 takes over.
    const int shapes = std::max(60, area / 1500);
    for (int i = 0; i < shapes; ++i) {
        const int r = rng.uniform(4, std::max(6, size.width / 12));
        switch (rng.uniform(0, 4)) {
        case 0:
            // The upper bound of uniform is excluded, so the thickness runs from -1 to 3, and -1
            // fills the circle.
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

cv::Mat makeBackground(cv::Size size, int which, const std::vector<cv::Mat>& photographs) {
    cv::Mat out;
    if (!photographs.empty()) {
        cv::Mat photo = photographs[size_t(std::abs(which)) % photographs.size()];
        // The larger ratio makes the photograph cover the frame: 1000x500 px for 640x480 takes
        // 0.96, not 0.64, becomes 960x480 and loses 160 px on either side.
        const double scale = std::max(double(size.width) / photo.cols, double(size.height) / photo.rows);
        cv::resize(photo, photo, cv::Size(), scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
        const int w = std::min(size.width, photo.cols), h = std::min(size.height, photo.rows);
        // The clone owns its pixels, so drawing on the background leaves the stored photographs as
        // they were.
        out = photo(cv::Rect((photo.cols - w) / 2, (photo.rows - h) / 2, w, h)).clone();
        // Rounding can leave a scaled side a pixel short; the min above keeps the crop inside the
        // photograph and this stretches it to the exact size.
        if (out.size() != size) cv::resize(out, out, size);
    } else {
        out = makePrint(9000 + uint64_t(which), size);
        cv::GaussianBlur(out, out, cv::Size(0, 0), 2.0);
    }
    return out;
}

std::vector<cv::Mat> readPictures(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    // With the error code, a folder that can't be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string ext = entry.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (entry.is_regular_file() && (ext == ".jpg" || ext == ".jpeg" || ext == ".png"))
            files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps an index into the result on the same picture
    // from run to run.
    std::sort(files.begin(), files.end());
    std::vector<cv::Mat> pictures;
    for (const auto& f : files) {
        cv::Mat m = cv::imread(f.string(), cv::IMREAD_COLOR);
        if (!m.empty()) pictures.push_back(std::move(m));
    }
    return pictures;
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
    // Read from right to left: roll in the print's plane, then tilt, then pan, and last the flip
    // from y up, z out of the print to the camera's y down, z forward.
    truth.rotation =
        facing * axisRotation(1, view.panDeg) * axisRotation(0, view.tiltDeg) * axisRotation(2, view.rollDeg);
    // Solves fx * width / distance = fill * frame width. With fx 800, a 0.2 m print, fill 0.5 and
    // a 640 px frame: 160 / 320 = 0.5 m. The fill must not be zero.
    const double distance = camera.fx * widthMetres / (view.fill * camera.width);
    truth.translation = cv::Vec3d(view.shift.x * camera.width * distance / camera.fx,
                                  view.shift.y * camera.height * distance / camera.fy, distance);
    // Print pixels to metres about the centre, with y turned upwards: for a 640x480 print 0.2 m
    // wide, (0, 0) becomes (-0.1, 0.075).
    const cv::Matx33d toMetres(widthMetres / printSize.width, 0, -widthMetres / 2, 0,
                               -heightMetres / printSize.height, heightMetres / 2, 0, 0, 1);
    const auto& r = truth.rotation;
    // The print lies in the plane z = 0, so the third rotation column drops out and a 3x3 matrix
    // is enough.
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
    // Nearest-neighbour sampling keeps the mask at 0 or 255. Interpolated edge values would also
    // count as set and pull in more pixels blended with the black border.
    cv::warpPerspective(cv::Mat(print.size(), CV_8U, cv::Scalar(255)), mask, cv::Mat(homography),
                        frame.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT);
    // The frame needs the print's type: on a mismatch copyTo allocates a new zeroed frame and the
    // background is lost.
    warped.copyTo(frame, mask);
}

double maxCornerError(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b) {
    double worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, double(cv::norm(a[i] - b[i])));
    // Two empty lists give 0 here, but 1e9 from medianCornerError.
    return a.size() == b.size() ? worst : 1e9;
}

double medianCornerError(const std::vector<cv::Point2f>& a, const std::vector<cv::Point2f>& b) {
    if (a.size() != b.size() || a.empty()) return 1e9;
    std::vector<double> d;
    for (size_t i = 0; i < a.size(); ++i)
        d.push_back(cv::norm(a[i] - b[i]));
    std::sort(d.begin(), d.end());
    // An even count averages the middle two: distances 1, 2, 4 and 50 give 3, so one stray corner
    // hardly counts.
    return d.size() % 2 ? d[d.size() / 2] : (d[d.size() / 2 - 1] + d[d.size() / 2]) / 2;
}

// The order follows the light's path: the block is part of the scene and gets blurred with it,
// while noise comes last so that the blur doesn't smooth it away. Default troubles leave the frame
// unchanged.
void applyTroubles(cv::Mat& frame, const std::vector<cv::Point2f>& corners, const CameraTroubles& troubles) {
    if (troubles.occludedShare > 0 && corners.size() == 4) {
        // A flat block over the left part of the print, like a hand or a fold.
        const cv::Rect box = cv::boundingRect(corners);
        const int width = int(box.width * std::min(1.0, troubles.occludedShare));
        cv::rectangle(frame, cv::Rect(box.x, box.y, width, box.height), cv::Scalar(70, 80, 90), cv::FILLED);
    }
    if (troubles.motionBlurPx >= 1) {
        // Setting the lowest bit makes the length odd (4 becomes 5), so the kernel has a middle
        // pixel and the blur doesn't shift the picture.
        const int n = int(std::lround(troubles.motionBlurPx)) | 1;
        cv::Mat kernel = cv::Mat::zeros(n, n, CV_32F);
        const double a = troubles.motionAngleDeg * std::numbers::pi / 180;
        const cv::Point2d c(n / 2.0, n / 2.0), d(std::cos(a) * n / 2.0, std::sin(a) * n / 2.0);
        cv::line(kernel, c - d, c + d, cv::Scalar(1), 1, cv::LINE_AA);
        // Weights that sum to 1 keep the frame's brightness.
        kernel /= cv::sum(kernel)[0];
        cv::filter2D(frame, frame, -1, kernel);
    }
    if (troubles.gain != 1 || troubles.offset != 0)
        frame.convertTo(frame, -1, troubles.gain, troubles.offset);
    if (troubles.noiseSigma > 0) {
        cv::RNG rng(troubles.seed);
        // Noise has negative values, so the sum is taken in signed 16 bits and clipped once on the
        // way back: for 8-bit pixels 250 + 20 ends at 255 and 3 - 5 at 0.
        cv::Mat noise(frame.size(), CV_16SC(frame.channels()));
        rng.fill(noise, cv::RNG::NORMAL, 0, troubles.noiseSigma);
        cv::Mat wide;
        frame.convertTo(wide, noise.type());
        wide += noise;
        wide.convertTo(frame, frame.type());
    }
}

} // namespace engine::tracking::synthetic
