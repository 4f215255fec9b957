// Recognition of prints on fabric, cold (each frame alone): the frames of BM_HardViews (same seeds,
// same poses, photographs, light and camera troubles) with every print bent over a cylinder of 1.5
// to 6 print widths (max_radius:2, 1.5 to 2) and/or wrinkled (see fabric_views.h), beside the same
// frames drawn flat.
// Reports by radius and by tilt: the recognition rate and the corner error of the cold look, and
// the anchor error — how far from where a point of the print truly lands the tracker puts it, over
// a 9 x 7 grid of points on each found print — of the rigid fit and of the surface warp after a
// second look at the same frame (the warp measures a print's bend from the second frame it is seen
// in, the first it can be found in). A print counts as found when the cold look reports it with a
// median anchor error of at most 10 px (its corners, bent away from any plane, may be further off
// than that while the print itself is where it is said to be); a report further off, or of a print
// not in the frame, is a false positive.

#include "bench/support/stats.h"
#include "platform/ar_tracking/dataset_builder.h"
#include "platform/ar_tracking/hard_views.h"
#include "platform/ar_tracking/quad_check.h"
#include "platform/ar_tracking/tracking_core.h"
#include "synthetic_scene.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace engine::tracking;
namespace hard = engine::tracking::synthetic;

// The errors of one bin of prints.
struct Bin {
    int seen = 0, found = 0;
    std::vector<double> corner, anchor, warped; // anchor: through the rigid fit; warped: through the warp

    double rate() const { return seen ? double(found) / seen : 0; }
};

using bench::percentile;

double shareWithin(const std::vector<double>& v, double px) {
    if (v.empty()) return 0;
    return double(std::count_if(v.begin(), v.end(), [&](double d) { return d <= px; })) / double(v.size());
}

const char* radiusBin(const hard::PlacedPrint& p) {
    const auto& s = p.surface;
    if (s.shape.flat()) return "flat";
    if (s.shape.radiusMetres <= 0) return "wrinkles only";
    const double widths = s.shape.radiusMetres / s.widthMetres;
    return widths < 2 ? "radius 1.5-2 W" : widths < 3 ? "radius 2-3 W" : "radius 3-6 W";
}

const char* tiltBin(double tiltDeg) {
    return tiltDeg < 35   ? "tilt 0-35"
           : tiltDeg < 45 ? "tilt 35-45"
           : tiltDeg < 55 ? "tilt 45-55"
                          : "tilt 55+";
}

struct Report {
    std::map<std::string, Bin> bins;
    int falsePositives = 0;

    // Scores one frame: each placed target found or not in the cold look (`cold`: the homography
    // of each target seen), and, from the second look at the same frame (`core`, as a print held
    // still is seen in the frame it is found in), where the rigid fit and the warp put the print's
    // grid points against where they are.
    void score(const hard::HardFrame& frame, const std::vector<std::optional<cv::Matx33d>>& cold,
               const TrackingCore& core, const std::vector<TargetRecord>& targets) {
        std::vector<bool> placed(targets.size(), false);
        for (const auto& p : frame.prints) {
            if (p.target < 0) continue;
            placed[size_t(p.target)] = true;
            const TargetRecord& target = targets[size_t(p.target)];
            const float toReference = float(target.referenceSize.width) / float(p.surface.printSize.width);
            const auto grid = p.surface.gridPoints(9, 7);
            const auto& h = cold[size_t(p.target)];
            double corner = 1e9;
            std::vector<double> coldAnchors, anchors, warped;
            for (const cv::Point2f& at : h ? grid : std::vector<cv::Point2f>()) {
                if (!insideFrame(p.surface.project(at), p.surface.camera)) continue;
                coldAnchors.push_back(
                    cv::norm(projectPoints(*h, {at * toReference}).front() - p.surface.project(at)));
                if (!core.seen(p.target)) continue;
                anchors.push_back(
                    cv::norm(projectPoints(core.homography(p.target), {at * toReference}).front() -
                             p.surface.project(at)));
                warped.push_back(
                    cv::norm(core.surface(p.target).toFrame(at * toReference) - p.surface.project(at)));
            }
            if (h) corner = hard::medianCornerError(projectPoints(*h, target.corners()), p.corners);
            const bool ok = !coldAnchors.empty() && percentile(coldAnchors, 0.5) <= 10;
            falsePositives += h && !ok;
            const std::string shape = radiusBin(p), tilt = tiltBin(p.tiltDeg);
            for (const std::string& name : {std::string("all"), shape, tilt, shape + ", " + tilt}) {
                Bin& bin = bins[name];
                ++bin.seen;
                bin.found += ok;
                if (!ok) continue;
                bin.corner.push_back(corner);
                bin.anchor.insert(bin.anchor.end(), anchors.begin(), anchors.end());
                bin.warped.insert(bin.warped.end(), warped.begin(), warped.end());
            }
        }
        for (size_t t = 0; t < targets.size(); ++t)
            falsePositives += cold[t] && !placed[t];
    }

    static bool insideFrame(cv::Point2f p, const CameraIntrinsics& c) {
        return p.x >= 0 && p.y >= 0 && p.x < float(c.width) && p.y < float(c.height);
    }
};

void printReport(const Report& bent, const Report& flat, int frames) {
    std::printf("\nprints on fabric: %d frames, cold, one thread; beside: the same frames drawn flat\n",
                frames);
    std::printf("%-16s %5s %6s %6s %7s | %-23s | %-23s\n", "", "", "", "", "corner", "anchor, rigid fit",
                "anchor, surface warp");
    std::printf("%-16s %5s %6s %6s %7s | %7s %7s %7s | %7s %7s %7s\n", "prints", "count", "found", "flat",
                "median", "median", "p95", "<=3px", "median", "p95", "<=3px");
    for (const auto& [name, bin] : bent.bins) {
        if (name.find(", ") != std::string::npos) continue;
        const auto plain = flat.bins.find(name);
        char flatRate[16] = "-";
        if (plain != flat.bins.end())
            std::snprintf(flatRate, sizeof flatRate, "%.1f%%", 100 * plain->second.rate());
        std::printf("%-16s %5d %5.1f%% %6s %5.2fpx | %5.2fpx %5.2fpx %6.1f%% | %5.2fpx %5.2fpx %6.1f%%\n",
                    name.c_str(), bin.seen, 100 * bin.rate(), flatRate, percentile(bin.corner, 0.5),
                    percentile(bin.anchor, 0.5), percentile(bin.anchor, 0.95),
                    100 * shareWithin(bin.anchor, 3), percentile(bin.warped, 0.5),
                    percentile(bin.warped, 0.95), 100 * shareWithin(bin.warped, 3));
    }
    const char* tilts[] = {"tilt 0-35", "tilt 35-45", "tilt 45-55", "tilt 55+"};
    const char* shapes[] = {"radius 1.5-2 W", "radius 2-3 W", "radius 3-6 W", "wrinkles only"};
    // One table by radius and tilt: a figure of each bin, and the bin's count.
    const auto table = [&](const char* title, const char* unit, const auto& figure) {
        std::printf("\n%s, by radius and tilt (count)\n%-16s", title, "");
        for (const char* t : tilts)
            std::printf(" %16s", t);
        for (const char* shape : shapes) {
            std::printf("\n%-16s", shape);
            for (const char* t : tilts) {
                const auto it = bent.bins.find(std::string(shape) + ", " + t);
                if (it == bent.bins.end())
                    std::printf(" %16s", "-");
                else
                    std::printf("    %5.1f%-2s (%3d)", figure(it->second), unit, it->second.seen);
            }
        }
        std::printf("\n");
    };
    table("found", "%", [](const Bin& b) { return 100 * b.rate(); });
    table("anchor p95 through the warp", "px", [](const Bin& b) { return percentile(b.warped, 0.95); });
    std::printf("\nfalse positives: %d on fabric, %d flat\n\n", bent.falsePositives, flat.falsePositives);
}

void BM_BentViews(benchmark::State& state) {
    const size_t targetCount = size_t(state.range(0));
    const int frames = int(state.range(1));
    const double maxRadiusWidths = double(state.range(2));
    cv::setNumThreads(1);
    std::vector<cv::Mat> prints, distractors;
    std::vector<TargetRecord> targets;
    for (size_t i = 0; i < targetCount; ++i) {
        prints.push_back(testing::makePrint(500 + i));
        targets.push_back(buildTarget(prints.back(), "print" + std::to_string(i), 20, "print"));
    }
    for (uint64_t i = 0; i < 8; ++i)
        distractors.push_back(testing::makePrint(3000 + i));
    const auto camera = CameraIntrinsics::fromFieldOfView(640, 480, 60);
    TrackerSettings rigidOnly;
    rigidOnly.followSurface = false;
    TrackingCore core(targets, camera), rigid(targets, camera, rigidOnly);
    hard::HardViewSettings flatSettings, bentSettings;
    bentSettings.fabric.share = 1;
    bentSettings.fabric.maxRadiusWidths = maxRadiusWidths;
    Report bent, flat;
    std::vector<double> coldMs, rigidColdMs, ms, rigidMs;
    // One look at the frame, timed; what it saw.
    const auto look = [&](TrackingCore& c, const cv::Mat& gray, std::vector<double>& into) {
        const auto start = std::chrono::steady_clock::now();
        c.process(gray, 0);
        into.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        std::vector<std::optional<cv::Matx33d>> seen(targets.size());
        for (size_t t = 0; t < targets.size(); ++t)
            if (c.seen(int(t))) seen[t] = c.homography(int(t));
        return seen;
    };
    for (auto _ : state) {
        for (int f = 0; f < frames; ++f) {
            const auto onFabric =
                hard::makeHardFrame(prints, distractors, testing::photographs(), bentSettings, uint64_t(f));
            const cv::Mat gray = testing::toGray(onFabric.bgr);
            rigid.reset();
            look(rigid, gray, rigidColdMs);
            look(rigid, gray, rigidMs);
            core.reset();
            const auto cold = look(core, gray, coldMs);
            look(core, gray, ms);
            bent.score(onFabric, cold, core, targets);
            const auto plain =
                hard::makeHardFrame(prints, distractors, testing::photographs(), flatSettings, uint64_t(f));
            const cv::Mat plainGray = testing::toGray(plain.bgr);
            core.reset();
            const auto plainCold = look(core, plainGray, coldMs);
            look(core, plainGray, ms);
            flat.score(plain, plainCold, core, targets);
        }
    }
    std::printf("\ntime per frame (median): cold %.1f ms (%.1f ms without the warp), the second look %.1f ms "
                "(%.1f ms without)\n",
                percentile(coldMs, 0.5), percentile(rigidColdMs, 0.5), percentile(ms, 0.5),
                percentile(rigidMs, 0.5));
    printReport(bent, flat, frames);
    const Bin& all = bent.bins["all"];
    state.counters["rate"] = all.rate();
    state.counters["flat_rate"] = flat.bins["all"].rate();
    state.counters["rate_tilt_0_35"] = bent.bins["tilt 0-35"].rate();
    state.counters["false_positives"] = bent.falsePositives;
    state.counters["anchor_p95_px"] = percentile(all.anchor, 0.95);
    state.counters["warped_anchor_p95_px"] = percentile(all.warped, 0.95);
    state.counters["warped_within_3px"] = shareWithin(all.warped, 3);
    cv::setNumThreads(-1);
}

// A print on a shirt followed through a sequence (shirtInMotion: turning, tilting up to 35 degrees,
// its bend tightening from 3 to 1.5 print widths), lightly blurred and noisy: the anchor errors of
// the rigid fit and of the surface warp frame by frame, and the time of a frame with and without
// the warp (tracking frames: the print is followed, searches for others on schedule).
void BM_BentSequence(benchmark::State& state) {
    const int frames = int(state.range(0));
    cv::setNumThreads(1);
    const cv::Mat print = testing::makePrint(500);
    const std::vector<TargetRecord> targets = {buildTarget(print, "shirt", 20, "print")};
    const auto camera = CameraIntrinsics::fromFieldOfView(640, 480, 60);
    std::vector<cv::Mat> grays;
    std::vector<hard::SurfaceTruth> truths;
    for (int f = 0; f < frames; ++f) {
        truths.push_back(hard::shirtInMotion(camera, print.size(), f / double(frames - 1)));
        cv::Mat frame = testing::makeBackground({640, 480}, 1);
        hard::drawOnSurface(frame, print, truths.back());
        cv::GaussianBlur(frame, frame, cv::Size(0, 0), 0.7);
        hard::addSignalNoise(frame, 2, 0.1, uint64_t(f));
        grays.push_back(testing::toGray(frame));
    }
    const float toReference = float(targets[0].referenceSize.width) / float(print.cols);
    TrackerSettings rigidOnly;
    rigidOnly.followSurface = false;
    std::vector<double> rigid, warped, ms, rigidMs;
    int seen = 0;
    for (auto _ : state) {
        TrackingCore core(targets, camera), plain(targets, camera, rigidOnly);
        for (int f = 0; f < frames; ++f) {
            for (auto* run : {&plain, &core}) {
                const auto start = std::chrono::steady_clock::now();
                run->process(grays[size_t(f)], f / 30.0);
                const double took =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                        .count();
                if (f >= 2) (run == &core ? ms : rigidMs).push_back(took);
            }
            if (!core.seen(0)) continue;
            ++seen;
            for (const cv::Point2f at : truths[size_t(f)].gridPoints(9, 7)) {
                const cv::Point2f where = truths[size_t(f)].project(at);
                rigid.push_back(
                    cv::norm(projectPoints(core.homography(0), {at * toReference}).front() - where));
                warped.push_back(cv::norm(core.surface(0).toFrame(at * toReference) - where));
            }
        }
    }
    std::printf("\nprint on a shirt, followed: %d frames, seen in %d; anchors over 9 x 7 points\n", frames,
                seen);
    std::printf("%-14s %8s %8s %8s %8s\n", "", "median", "p95", "<=3px", "ms/frame");
    std::printf("%-14s %6.2fpx %6.2fpx %7.1f%% %8.2f\n", "rigid fit", percentile(rigid, 0.5),
                percentile(rigid, 0.95), 100 * shareWithin(rigid, 3), percentile(rigidMs, 0.5));
    std::printf("%-14s %6.2fpx %6.2fpx %7.1f%% %8.2f\n\n", "surface warp", percentile(warped, 0.5),
                percentile(warped, 0.95), 100 * shareWithin(warped, 3), percentile(ms, 0.5));
    state.counters["warped_p95_px"] = percentile(warped, 0.95);
    state.counters["rigid_p95_px"] = percentile(rigid, 0.95);
    state.counters["ms_with_warp"] = percentile(ms, 0.5);
    state.counters["ms_without"] = percentile(rigidMs, 0.5);
    cv::setNumThreads(-1);
}

} // namespace

BENCHMARK(BM_BentSequence)->ArgNames({"frames"})->Arg(120)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_BentViews)
    ->ArgNames({"prints", "frames", "max_radius"})
    ->Args({4, 400, 6})
    ->Args({4, 400, 2}) // only the tightest bends, 1.5-2 print widths: five times as many prints there
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
