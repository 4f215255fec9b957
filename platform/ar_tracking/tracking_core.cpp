#include "platform/ar_tracking/tracking_core.h"

#include "platform/ar_tracking/quad_check.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/core/utility.hpp>

#include <algorithm>

namespace engine::tracking {

TrackingCore::TrackingCore(const std::vector<TargetRecord>& targets, const CameraIntrinsics& camera,
                           const TrackerSettings& settings)
    : targets_(targets), baseCamera_(camera), camera_(camera), settings_(settings),
      detector_(targets, settings.detector), refiner_(targets), surfaces_(targets, settings.surface),
      live_(targets.size()) {
    refiner_.minInliers = settings.minTrackedPoints;
    for (auto& l : live_)
        l.filter = PoseFilter(settings.filter);
}

FrameReport TrackingCore::process(const cv::Mat& gray, double timestamp) {
    CV_Assert(gray.type() == CV_8UC1);
    if (gray.cols < kMinFrameSide || gray.rows < kMinFrameSide) {
        // A frame too small to hold a print (a broken camera or driver) shows nothing; OpenCV's
        // pyramids would never finish on a frame one pixel high. The next frame starts afresh.
        flow_.reset();
        FrameReport report;
        for (auto& l : live_)
            l.seen = false;
        updateHysteresis(timestamp, report);
        ++frameIndex_;
        return report;
    }
    if (gray.cols != camera_.width || gray.rows != camera_.height) {
        camera_ = baseCamera_.scaledTo(gray.cols, gray.rows);
        flow_.reset();
        for (auto& l : live_)
            l.seen = false;
    }
    flow_.nextFrame(gray);
    followSeenTargets(gray);

    FrameReport report;
    int seenCount = 0;
    for (const auto& l : live_)
        seenCount += l.seen;
    const bool due = frameIndex_ - lastSearch_ >= settings_.redetectEvery;
    // Nothing to search for once every target is followed, or as many as may be.
    const bool room = seenCount < settings_.maxTargets && size_t(seenCount) < live_.size();
    if (room && (seenCount == 0 || due)) {
        searchNewTargets(gray, seenCount == 0 ? cv::Rect() : nextSearchBand(gray.size()));
        lastSearch_ = frameIndex_;
        report.detectionRan = true;
    }
    if (settings_.followSurface) followSurfaces(gray);
    updateHysteresis(timestamp, report);
    ++frameIndex_;
    return report;
}

void TrackingCore::reset() {
    flow_.reset();
    for (auto& l : live_) {
        l.seen = l.found = false;
        l.hits = l.misses = 0;
        l.filter.reset();
        l.pose.reset();
    }
    lastSearch_ = frameIndex_ - settings_.redetectEvery;
}

void TrackingCore::followSeenTargets(const cv::Mat& gray) {
    // All targets' points go through one optical-flow call.
    std::vector<cv::Point2f> points;
    std::vector<std::pair<int, int>> owner; // target, tracking point
    for (size_t t = 0; t < live_.size(); ++t) {
        if (!live_[t].seen) continue;
        // The strongest corners come first; a few dozen carry the motion, the re-alignment uses all.
        int taken = 0;
        for (size_t i = 0; i < live_[t].points.size() && taken < settings_.flowPointsPerTarget; ++i) {
            if (!live_[t].inFrame[i]) continue;
            points.push_back(live_[t].points[i]);
            owner.emplace_back(int(t), int(i));
            ++taken;
        }
    }
    std::vector<cv::Point2f> moved;
    const auto kept = flow_.track(points, moved);

    std::vector<std::vector<cv::Point2f>> ref(live_.size()), now(live_.size());
    for (size_t k = 0; k < points.size(); ++k) {
        if (!kept[k]) continue;
        const auto [t, i] = owner[k];
        ref[size_t(t)].push_back(targets_[size_t(t)].trackPoints[size_t(i)]);
        now[size_t(t)].push_back(moved[k]);
    }
    // Each target's re-alignment touches only its own state: they run side by side.
    std::vector<size_t> followed;
    for (size_t t = 0; t < live_.size(); ++t)
        if (live_[t].seen) followed.push_back(t);
    cv::parallel_for_(cv::Range(0, int(followed.size())), [&](const cv::Range& range) {
        for (int k = range.start; k < range.end; ++k) {
            const size_t t = followed[size_t(k)];
            live_[t].seen = false;
            if (int(ref[t].size()) < settings_.minTrackedPoints) continue;
            cv::Mat h = cv::findHomography(ref[t], now[t], cv::USAC_MAGSAC, 3.0, cv::noArray(), 500, 0.99);
            if (!h.empty()) accept(t, gray, cv::Matx33d(h));
        }
    });
}

bool TrackingCore::accept(size_t index, const cv::Mat& gray, const cv::Matx33d& guess, bool fresh) {
    Live& live = live_[index];
    const TargetRecord& target = targets_[index];
    auto aligned = refiner_.refine(gray, index, guess);
    if (!aligned) return false;
    // A later pass that loses the print keeps the one before.
    for (int pass = 1; fresh && pass < settings_.detectionAlignPasses; ++pass) {
        auto again = refiner_.refine(gray, index, aligned->homography);
        if (!again) break;
        aligned = again;
    }
    // Tracking points can agree on a part of the print while the rest lies off: the whole must match.
    if (fresh && aligned->agreement < settings_.minAgreement) return false;
    const auto quad = projectPoints(aligned->homography, target.corners());
    if (!plausibleQuad(quad, gray.size(), settings_.detector.minAreaShare * gray.cols * gray.rows))
        return false;
    if (shareInsideFrame(quad, gray.size()) < settings_.minShareInFrame) return false;
    live.seen = true;
    live.homography = aligned->homography;
    // Points restart from the reference each frame, so one that slid off its corner does not stay off.
    live.points = projectPoints(live.homography, target.trackPoints);
    live.inFrame.assign(live.points.size(), 0);
    const float margin = 8;
    for (size_t i = 0; i < live.points.size(); ++i) {
        const auto& p = live.points[i];
        live.inFrame[i] =
            p.x >= margin && p.y >= margin && p.x < gray.cols - margin && p.y < gray.rows - margin;
    }
    return true;
}

cv::Rect TrackingCore::nextSearchBand(cv::Size frame) {
    const int bands = std::max(1, settings_.searchBands);
    const int band = nextBand_++ % bands;
    if (bands == 1) return {};
    // Neighbouring bands overlap by half a step, so a print up to that tall lies wholly in one of
    // them; a taller one shows a band's height of itself, enough matches for a textured print. Six
    // bands of a quarter of the frame each kept a search frame within 8 ms on a 100-print dataset.
    const double step = double(frame.height) / bands;
    const int top = int(std::floor(std::max(0.0, (band - 0.25) * step)));
    const int bottom = int(std::ceil(std::min(double(frame.height), (band + 1.25) * step)));
    return {0, top, frame.width, bottom - top};
}

void TrackingCore::searchNewTargets(const cv::Mat& gray, const cv::Rect& region) {
    std::vector<bool> wanted(live_.size());
    std::vector<std::vector<cv::Point2f>> followed; // a new print can't show through a followed one
    int seenCount = 0;
    for (size_t t = 0; t < live_.size(); ++t) {
        wanted[t] = !live_[t].seen;
        seenCount += live_[t].seen;
        if (live_[t].seen) followed.push_back(projectPoints(live_[t].homography, targets_[t].corners()));
    }
    // Detections are re-aligned side by side; the best ones fill the free places.
    auto detections = detector_.detect(gray, wanted, region, followed);
    const size_t room = size_t(std::max(0, settings_.maxTargets - seenCount));
    if (detections.size() > 2 * room) detections.resize(2 * room);
    std::vector<uchar> accepted(detections.size(), 0);
    cv::parallel_for_(cv::Range(0, int(detections.size())), [&](const cv::Range& range) {
        for (int k = range.start; k < range.end; ++k)
            accepted[size_t(k)] =
                accept(size_t(detections[size_t(k)].target), gray, detections[size_t(k)].homography, true);
    });
    for (size_t k = 0; k < detections.size(); ++k) {
        if (!accepted[k]) continue;
        if (seenCount < settings_.maxTargets)
            ++seenCount;
        else
            live_[size_t(detections[k].target)].seen = false;
    }
}

void TrackingCore::followSurfaces(const cv::Mat& gray) {
    std::vector<size_t> seen;
    for (size_t t = 0; t < live_.size(); ++t)
        if (live_[t].seen) seen.push_back(t);
    cv::parallel_for_(cv::Range(0, int(seen.size())), [&](const cv::Range& range) {
        for (int k = range.start; k < range.end; ++k) {
            Live& l = live_[seen[size_t(k)]];
            // hits still counts the frames before this one. A print just seen gets a flat warp
            // (a cold search pays nothing more); its bend is measured from the second frame, the
            // first it can be found in, and followed after.
            if (l.hits == 0)
                l.surface = surfaces_.flat(seen[size_t(k)], l.homography);
            else
                surfaces_.follow(seen[size_t(k)], gray, l.homography, l.hits == 1, l.surface);
        }
    });
}

void TrackingCore::updateHysteresis(double timestamp, FrameReport& report) {
    report.poses.resize(live_.size());
    for (size_t t = 0; t < live_.size(); ++t) {
        Live& l = live_[t];
        if (l.seen) {
            l.misses = 0;
            ++l.hits;
            const auto corners = projectPoints(l.homography, targets_[t].corners());
            if (auto raw = poseFromCorners(corners, targets_[t], camera_)) {
                raw->timestamp = timestamp;
                TargetPose filtered = l.filter.filter(*raw);
                filtered.corners = projectCorners(filtered, targets_[t], camera_);
                l.pose = filtered;
            }
            if (!l.found && l.hits >= settings_.foundFrames && l.pose) {
                l.found = true;
                report.events.push_back({TrackingEventType::Found, int(t), timestamp});
            }
        } else {
            l.hits = 0;
            if (l.found && ++l.misses >= settings_.lostFrames) {
                l.found = false;
                report.events.push_back({TrackingEventType::Lost, int(t), timestamp});
            }
            if (!l.found) {
                l.filter.reset();
                l.pose.reset();
            }
        }
        if (l.found) report.poses[t] = l.pose;
    }
}

} // namespace engine::tracking
