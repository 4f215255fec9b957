/*
 * Loads OpenCV's installed sample photographs for the tests and hands them to the tracking
 * library's background generator. Every picture goes through samplePicture, which gives an empty
 * image when the folder probe or the read fails; both photo lists drop such images and are loaded
 * once, on first use. Without the package, makeBackground passes on an empty list.
 */
#include "synthetic_scene.h"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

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

cv::Mat makeBackground(cv::Size size, int which) {
    static const std::vector<cv::Mat> photos = [] {
        std::vector<cv::Mat> p;
        for (const char* name : {"building.jpg", "fruits.jpg", "baboon.jpg", "starry_night.jpg"}) {
            cv::Mat m = samplePicture(name);
            // A missing photo shifts the later ones down: without fruits.jpg, baboon.jpg moves
            // from position 2 to 1.
            if (!m.empty()) p.push_back(m);
        }
        return p;
    }();
    return synthetic::makeBackground(size, which, photos);
}

const std::vector<cv::Mat>& photographs() {
    static const std::vector<cv::Mat> photos = [] {
        std::vector<cv::Mat> p;
        for (const char* name : {"building.jpg", "fruits.jpg", "baboon.jpg", "starry_night.jpg", "home.jpg",
                                 "messi5.jpg", "leuvenA.jpg", "aero1.jpg", "butterfly.jpg", "orange.jpg",
                                 "apple.jpg", "board.jpg"}) {
            cv::Mat m = samplePicture(name);
            if (!m.empty()) p.push_back(m);
        }
        return p;
    }();
    return photos;
}

cv::Mat toGray(const cv::Mat& bgr) {
    // Cloned because plain cv::Mat copies share their pixels with the input.
    if (bgr.channels() == 1) return bgr.clone();
    cv::Mat gray;
    cv::cvtColor(bgr, gray, cv::COLOR_BGR2GRAY);
    return gray;
}

} // namespace engine::tracking::testing
