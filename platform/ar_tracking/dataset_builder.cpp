#include "platform/ar_tracking/dataset_builder.h"

#include "platform/ar_tracking/feature_detector.h"
#include "platform/ar_tracking/feature_ranking.h"

#include <opencv2/features2d.hpp>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace engine::tracking {
namespace {

// Reference features are taken level by level so that a print far away (small in the frame) meets
// as many features of its size as a near one, and also from tilted views of the print: ORB describes
// a corner as it looks, and a print seen at a slant looks different enough to be missed otherwise.
constexpr float kLevelScale = 1.3f;
constexpr int kMinLevelSide = 64;
constexpr int kFeaturesPerLevel = 260;
constexpr int kFeaturesPerTiltedLevel = 140;
constexpr int kLevelPad = 20;     // px of mirrored margin around each level
constexpr int kEdgeClearance = 8; // px; corners closer to a level's edge are mostly mirror

struct ViewAngle {
    double aboutX, aboutY; // degrees
};
constexpr ViewAngle kViews[] = {{0, 0}, {50, 0}, {-50, 0}, {0, 50}, {0, -50}};

// The homography that shows the reference as seen from a camera turned by the angles, fitted
// into a picture of about the reference's size.
cv::Matx33d tiltedView(cv::Size size, ViewAngle angle) {
    const double f = std::max(size.width, size.height);
    const double ax = angle.aboutX * CV_PI / 180, ay = angle.aboutY * CV_PI / 180;
    const cv::Matx33d rx(1, 0, 0, 0, std::cos(ax), -std::sin(ax), 0, std::sin(ax), std::cos(ax));
    const cv::Matx33d ry(std::cos(ay), 0, std::sin(ay), 0, 1, 0, -std::sin(ay), 0, std::cos(ay));
    const cv::Matx33d r = rx * ry;
    // The print lies at depth f in front of a camera of focal length f, so it fills the picture; it
    // turns about its centre C: X' = R (X - C) + C, with X = (u - cx, v - cy, f).
    const double cx = size.width / 2.0, cy = size.height / 2.0;
    const cv::Matx33d offCentre(1, 0, -cx, 0, 1, -cy, 0, 0, 0);
    const cv::Matx33d centre(0, 0, 0, 0, 0, 0, 0, 0, f);
    const cv::Matx33d k(f, 0, cx, 0, f, cy, 0, 0, 1);
    cv::Matx33d h = k * (r * offCentre + centre);
    // Re-centre the tilted picture on its own bounding box.
    std::vector<cv::Point2f> corners = {{0, 0},
                                        {float(size.width), 0},
                                        {float(size.width), float(size.height)},
                                        {0, float(size.height)}},
                             moved;
    cv::perspectiveTransform(corners, moved, cv::Mat(h));
    const cv::Rect2f box = cv::boundingRect(moved);
    const double fit = std::min(size.width / double(box.width), size.height / double(box.height));
    h = cv::Matx33d(fit, 0, -box.x * fit, 0, fit, -box.y * fit, 0, 0, 1) * h;
    return h;
}

Features referenceFeatures(const cv::Mat& reference, int& levels, int& straightCount) {
    Features all;
    levels = 0;
    std::vector<cv::Mat> descriptorBlocks;
    for (const ViewAngle& angle : kViews) {
        const bool straight = angle.aboutX == 0 && angle.aboutY == 0;
        const cv::Matx33d toView = straight ? cv::Matx33d::eye() : tiltedView(reference.size(), angle);
        cv::Mat view;
        if (straight)
            view = reference;
        else
            cv::warpPerspective(reference, view, cv::Mat(toView), reference.size(), cv::INTER_LINEAR,
                                cv::BORDER_REPLICATE);
        const cv::Matx33d fromView = toView.inv();
        FeatureSettings level;
        level.levels = 1;
        level.maxFeatures = straight ? kFeaturesPerLevel : kFeaturesPerTiltedLevel;
        level.gridColumns = 6;
        level.gridRows = 6;
        level.fastThreshold = 12;
        level.oversample = 3;
        level.contrastLimit = 0;
        const FeatureDetector detector(level);
        double scale = 1;
        int viewLevels = 0;
        for (cv::Mat img = view; std::min(img.cols, img.rows) >= kMinLevelSide; ++viewLevels) {
            // ORB keeps a patch radius clear of the picture's edges, which on the smallest levels is
            // most of the picture: a mirrored margin lets their corners be described too. A print
            // seen from afar meets these levels only, so this is what makes small prints found.
            cv::Mat padded;
            cv::copyMakeBorder(img, padded, kLevelPad, kLevelPad, kLevelPad, kLevelPad,
                               cv::BORDER_REFLECT_101);
            Features f = detector.detect(padded);
            for (int i = 0; i < int(f.keypoints.size()); ++i) {
                cv::KeyPoint kp = f.keypoints[size_t(i)];
                kp.pt -= cv::Point2f(float(kLevelPad), float(kLevelPad));
                if (kp.pt.x < kEdgeClearance || kp.pt.y < kEdgeClearance ||
                    kp.pt.x >= img.cols - kEdgeClearance || kp.pt.y >= img.rows - kEdgeClearance)
                    continue;
                std::vector<cv::Point2f> p = {kp.pt * float(scale)}, back;
                cv::perspectiveTransform(p, back, cv::Mat(fromView));
                if (back[0].x < 0 || back[0].y < 0 || back[0].x >= reference.cols ||
                    back[0].y >= reference.rows)
                    continue;
                kp.pt = back[0];
                kp.size *= float(scale);
                kp.octave = viewLevels;
                all.keypoints.push_back(kp);
                descriptorBlocks.push_back(f.descriptors.row(i));
            }
            scale *= kLevelScale;
            cv::resize(view, img,
                       cv::Size(int(std::lround(view.cols / scale)), int(std::lround(view.rows / scale))), 0,
                       0, cv::INTER_AREA);
        }
        levels = std::max(levels, viewLevels);
        if (straight) straightCount = int(all.keypoints.size());
    }
    if (!descriptorBlocks.empty()) cv::vconcat(descriptorBlocks, all.descriptors);
    return all;
}

constexpr int kCoverageGrid = 6;
constexpr int kAlikeDistance = 40; // Hamming bits under which two ORB descriptors are near copies

cv::Mat toGray(const cv::Mat& picture) {
    cv::Mat gray;
    if (picture.channels() == 1)
        gray = picture;
    else if (picture.channels() == 4)
        cv::cvtColor(picture, gray, cv::COLOR_BGRA2GRAY);
    else
        cv::cvtColor(picture, gray, cv::COLOR_BGR2GRAY);
    if (gray.depth() != CV_8U) gray.convertTo(gray, CV_8U);
    return gray;
}

std::vector<cv::Point2f> pickTrackPoints(const cv::Mat& trackImage, float trackScale) {
    std::vector<cv::Point2f> corners;
    const int border = 8;
    cv::Mat mask = cv::Mat::zeros(trackImage.size(), CV_8U);
    mask(cv::Rect(border, border, trackImage.cols - 2 * border, trackImage.rows - 2 * border)).setTo(255);
    cv::goodFeaturesToTrack(trackImage, corners, 120, 0.01, 12, mask, 5);
    for (auto& p : corners)
        p *= trackScale;
    return corners;
}

} // namespace

RichnessRating rateFeatures(const std::vector<cv::KeyPoint>& keypoints, const cv::Mat& descriptors,
                            cv::Size referenceSize) {
    RichnessRating out;
    const int n = int(keypoints.size());
    if (n == 0) {
        out.reason = "no features found (the picture is flat or blurred)";
        return out;
    }
    int cells[kCoverageGrid * kCoverageGrid] = {};
    for (const auto& kp : keypoints) {
        const int cx = std::clamp(int(kp.pt.x * kCoverageGrid / referenceSize.width), 0, kCoverageGrid - 1);
        const int cy = std::clamp(int(kp.pt.y * kCoverageGrid / referenceSize.height), 0, kCoverageGrid - 1);
        ++cells[cy * kCoverageGrid + cx];
    }
    const double coverage =
        double(std::count_if(std::begin(cells), std::end(cells), [](int c) { return c >= 2; })) /
        std::size(cells);

    // A feature that has a near copy elsewhere on the print can't tell its place: repeated patterns.
    int distinct = n == 1 ? 1 : 0;
    if (n > 1) {
        std::vector<std::vector<cv::DMatch>> neighbours;
        cv::BFMatcher(cv::NORM_HAMMING).knnMatch(descriptors, descriptors, neighbours, 2);
        for (int i = 0; i < n; ++i) {
            float nearest = 256;
            for (const auto& m : neighbours[i])
                if (m.trainIdx != i) nearest = std::min(nearest, m.distance);
            if (nearest >= kAlikeDistance) ++distinct;
        }
    }
    const double distinctShare = double(distinct) / n;

    const double countScore = std::min(1.0, n / 400.0);
    const double coverageScore = std::min(1.0, coverage / 0.75);
    const double distinctScore = std::min(1.0, distinctShare / 0.7);
    const double score = std::min({countScore, coverageScore, distinctScore});
    out.rating = std::clamp(int(std::floor(score * 5 + 0.25)), 0, 5);
    if (out.rating <= 3) {
        if (score == countScore)
            out.reason = "few features (" + std::to_string(n) + ")";
        else if (score == coverageScore)
            out.reason = "features cover only " + std::to_string(int(coverage * 100)) + "% of the print";
        else
            out.reason = "repetitive pattern: " + std::to_string(int((1 - distinctShare) * 100)) +
                         "% of features look alike";
    }
    return out;
}

TargetRecord buildTarget(const cv::Mat& picture, const std::string& name, double widthCm,
                         const std::string& label) {
    if (picture.empty()) throw PrintRefused(label + ": empty picture");
    if (std::min(picture.cols, picture.rows) < kMinPrintSide)
        throw PrintRefused(label + ": too small to track (" + std::to_string(picture.cols) + "x" +
                           std::to_string(picture.rows) + " px; at least " + std::to_string(kMinPrintSide) +
                           " px on each side)");
    if (!(widthCm > 0) || !std::isfinite(widthCm))
        throw PrintRefused(label + ": the physical width must be positive");
    if (name.empty()) throw PrintRefused(label + ": the target needs a name");

    cv::Mat gray = toGray(picture);
    const double scale = std::min(1.0, double(kReferenceLongSide) / std::max(gray.cols, gray.rows));
    cv::Mat reference;
    if (scale < 1)
        cv::resize(gray, reference, cv::Size(), scale, scale, cv::INTER_AREA);
    else
        reference = gray;

    int levels = 0, straightCount = 0;
    Features features = referenceFeatures(reference, levels, straightCount);
    // The print is rated as it looks straight on; the tilted views only repeat what it holds.
    const std::vector<cv::KeyPoint> straight(features.keypoints.begin(),
                                             features.keypoints.begin() + straightCount);
    const RichnessRating rating = rateFeatures(
        straight, straightCount > 0 ? features.descriptors.rowRange(0, straightCount) : cv::Mat(),
        reference.size());
    if (straightCount < kMinPrintFeatures || rating.rating < 1)
        throw PrintRefused(
            label + ": too poor to track: " +
            (rating.reason.empty() ? "only " + std::to_string(straightCount) + " features" : rating.reason));

    TargetRecord t;
    t.name = name;
    t.widthMetres = float(widthCm / 100.0);
    t.heightMetres = float(widthCm / 100.0 * picture.rows / picture.cols);
    t.imageWidth = picture.cols;
    t.imageHeight = picture.rows;
    t.rating = rating.rating;
    t.ratingReason = rating.reason;
    t.referenceSize = reference.size();
    t.pyramidLevels = levels;
    t.pyramidScale = kLevelScale;
    t.keypoints = std::move(features.keypoints);
    t.descriptors = features.descriptors;
    t.featureHits = featureHits(reference, t.keypoints, t.descriptors);

    const double trackShrink =
        std::min(1.0, double(kTrackImageLongSide) / std::max(reference.cols, reference.rows));
    if (trackShrink < 1)
        cv::resize(reference, t.trackImage, cv::Size(), trackShrink, trackShrink, cv::INTER_AREA);
    else
        t.trackImage = reference.clone();
    t.trackScale = float(reference.cols) / t.trackImage.cols;
    t.trackPoints = pickTrackPoints(t.trackImage, t.trackScale);
    if (t.trackPoints.size() < 8)
        throw PrintRefused(label + ": too poor to track: too few corners to follow");
    return t;
}

TargetRecord buildTargetFromFile(const std::filesystem::path& picture, const std::string& name,
                                 double widthCm) {
    cv::Mat image = cv::imread(picture.string(), cv::IMREAD_COLOR);
    if (image.empty()) throw PrintRefused(picture.string() + ": cannot be read as a picture");
    return buildTarget(image, name, widthCm, picture.string());
}

} // namespace engine::tracking
