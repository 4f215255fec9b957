/*
 * Turns the tracker's results into the app's own poses, picture points, lens and textures. open()
 * checks the intrinsics and makes a first attempt to start; after that poll() repeats the attempt,
 * so a dataset that arrives late is picked up only if poll() keeps being called. tryStart()
 * creates tracker_ and feed_ together, and until it succeeds poses, surface points and pictures
 * come back empty. The feed works on the tracker it is given, which fixes the order in which the
 * two are built and torn down.
 */
#include "platform/image_targets/camera_tracking.h"

#include "engine/core/log.h"
#include "engine/image/texture.h"
#include "platform/ar_tracking/camera_feed.h"
#include "platform/ar_tracking/tracker.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <glm/gtc/quaternion.hpp>
#include <opencv2/imgproc.hpp>

namespace engine {

std::unique_ptr<CameraTracking> CameraTracking::open(const CameraTrackingOptions& options,
                                                     std::string& error) {
    tracking::CameraIntrinsics camera;
    try {
        camera = tracking::CameraIntrinsics::parse(options.intrinsics);
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    // The constructor is private, so std::make_unique can't be used here.
    std::unique_ptr<CameraTracking> t(new CameraTracking());
    t->options_ = options;
    t->camera_ = camera;
    // Only bad intrinsics fail the open. A missing dataset or a camera that can't be opened is
    // logged, and the object is returned with running() false.
    t->tryStart();
    return t;
}

// Defined here because the header only forward-declares Tracker and CameraFeed, and destroying
// them needs the complete types.
CameraTracking::~CameraTracking() {
    feed_.reset(); // the feed pushes into the tracker: it stops first
    tracker_.reset();
}

void CameraTracking::tryStart() {
    auto now = std::chrono::steady_clock::now();
    if (tracker_ || now < nextTry_) return;
    // Moved on before the dataset check, so the file system is asked at most once a second however
    // often poll() runs.
    nextTry_ = now + std::chrono::seconds(1);
    if (!std::filesystem::exists(std::filesystem::path(options_.datasetFolder) / "VestroPlus.dat")) {
        if (!reportedMissing_) Log::write("Tracking waits for its dataset in " + options_.datasetFolder);
        reportedMissing_ = true;
        return;
    }
    try {
        auto dataset = tracking::TargetDataset::load(options_.datasetFolder);
        auto source = tracking::openFrameSource(options_.camera);
        // Set only after the dataset and the frame source have both opened, since a non-null
        // tracker_ means running and ends further attempts.
        tracker_ = std::make_unique<tracking::Tracker>(std::move(dataset), camera_);
        feed_ = std::make_unique<tracking::CameraFeed>(std::move(source), *tracker_);
        Log::write("Tracking " + std::to_string(tracker_->targetNames().size()) + " targets from " +
                   options_.camera);
    } catch (const std::exception& e) {
        Log::write(std::string("Tracking can't start: ") + e.what());
        // If the feed's constructor threw, tracker_ is already set; left in place, it would report
        // running() with no pictures coming in.
        feed_.reset();
        tracker_.reset();
        nextTry_ = now + std::chrono::hours(24 * 365); // a broken dataset or camera stays broken
    }
}

std::vector<TrackingChange> CameraTracking::poll() {
    tryStart();
    std::vector<TrackingChange> out;
    if (!tracker_) return out;
    for (auto& e : tracker_->poll())
        out.push_back(
            {e.type == tracking::TrackingEventType::Found ? TrackingChange::Found : TrackingChange::Lost,
             e.target});
    return out;
}

TargetPose CameraTracking::fromGlCamera(const glm::mat4& m) {
    // GL camera (x right, y up, looking down -z) to ours (x right, y up, looking down +z): flip z.
    // Target axes (x right edge, y top edge, z out of the print) to the object's (x, normal, top).
    const glm::mat3 flipZ(1, 0, 0, 0, 1, 0, 0, 0, -1);
    // The columns say where the object's axes go: its y (the normal) to target z, its z to target
    // y. This swap and flipZ each mirror space; together they give a proper rotation, which
    // quat_cast needs.
    const glm::mat3 objectToTarget(glm::vec3(1, 0, 0), glm::vec3(0, 0, 1), glm::vec3(0, 1, 0));
    glm::mat3 r = flipZ * glm::mat3(m) * objectToTarget;
    // Both sets of axes share their origin, so only z changes: (0, 0, -0.5) becomes (0, 0, 0.5),
    // half a metre ahead.
    glm::vec3 t = flipZ * glm::vec3(m[3]);
    return {t, glm::normalize(glm::quat_cast(r))};
}

std::optional<TargetPose> CameraTracking::pose(const std::string& target) const {
    if (!tracker_) return std::nullopt;
    auto p = tracker_->pose(target);
    if (!p) return std::nullopt;
    return fromGlCamera(p->glCameraFromTarget());
}

std::optional<glm::vec2> CameraTracking::surfacePoint(const std::string& target, glm::vec2 printPoint) const {
    if (!tracker_) return std::nullopt;
    const auto& names = tracker_->targetNames();
    const auto named = std::find(names.begin(), names.end(), target);
    if (named == names.end()) return std::nullopt;
    // Relies on targetNames() and the dataset's targets() having the same order.
    const tracking::TargetRecord& print = tracker_->dataset().targets()[size_t(named - names.begin())];
    // Written as !(x > 0) so that NaN is turned away along with zero and negative sizes before
    // they divide.
    if (!(print.widthMetres > 0) || !(print.heightMetres > 0)) return std::nullopt;
    // Metres from the centre (x right, y up) to px of the print's picture (from its top-left, rows down).
    const cv::Point2f picturePx(float((printPoint.x / print.widthMetres + 0.5f) * float(print.imageWidth)),
                                float((0.5f - printPoint.y / print.heightMetres) * float(print.imageHeight)));
    // On a print 0.2 m wide with a 1000 px picture, x = 0.05 gives 0.25 + 0.5 = 0.75, so px 750; a
    // y of half the height gives row 0.
    const auto at = tracker_->surfacePoint(target, picturePx);
    if (!at) return std::nullopt;
    return glm::vec2(at->x + 0.5f, at->y + 0.5f); // pixel indices to pixel edges, as the lens
}

std::optional<CameraLens> CameraTracking::lens() const {
    // A copy, so each call scales from the configured intrinsics and not from an earlier result.
    // Before the first picture they are returned unscaled.
    auto camera = camera_;
    if (feed_)
        if (auto frame = feed_->latestFrame(); frame && !frame->image.empty())
            camera = camera.scaledTo(frame->image.cols, frame->image.rows);
    return CameraLens{{camera.width, camera.height},
                      {camera.fx, camera.fy},
                      {camera.cx + 0.5, camera.cy + 0.5}}; // pixel indices to pixel edges
}

bool CameraTracking::cameraPicture(Texture2D& into) const {
    if (!feed_) return false;
    auto frame = feed_->latestFrame();
    if (!frame || frame->image.empty()) return false;
    cv::Mat rgb;
    // Pictures with more than one channel are taken to be in OpenCV's usual BGR order.
    if (frame->image.channels() == 1)
        cv::cvtColor(frame->image, rgb, cv::COLOR_GRAY2RGB);
    else
        cv::cvtColor(frame->image, rgb, cv::COLOR_BGR2RGB);
    if (into.width() != rgb.cols || into.height() != rgb.rows || into.format() != PixelFormat::RGB24)
        into.reinitialize(rgb.cols, rgb.rows, PixelFormat::RGB24);
    // Each copy reads stride() bytes from a row of rgb, so a texture row must not be longer than
    // cols * 3 bytes. Of 480 rows, camera row 0 lands in texture row 479.
    for (int y = 0; y < rgb.rows; ++y) // camera rows come top-down; textures keep them bottom-up
        std::memcpy(into.at(0, rgb.rows - 1 - y), rgb.ptr(y), static_cast<std::size_t>(into.stride()));
    into.apply();
    return true;
}

} // namespace engine
