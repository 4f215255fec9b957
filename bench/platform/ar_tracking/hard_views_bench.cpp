// Cold recognition (each frame alone) on frames made the way real phone frames look (see
// hard_views.h): four target prints, distractor prints that are not targets, photographs behind.
// Reports the rate by tilt, by size, by visibility and by kind of frame, false positives, the
// median corner error and the time per frame, for our tracker and for the plain ORB pipeline on the
// same frames. A print counts as recognised when it is reported with a median corner error of at
// most 10 px; a report of a print that is not in the frame, or one further off, is a false positive.

#include "baseline_pipeline.h"
#include "bench/support/stats.h"
#include "platform/ar_tracking/dataset_builder.h"
#include "platform/ar_tracking/descriptor_index.h"
#include "platform/ar_tracking/feature_detector.h"
#include "platform/ar_tracking/feature_ranking.h"
#include "platform/ar_tracking/hard_views.h"
#include "platform/ar_tracking/quad_check.h"
#include "platform/ar_tracking/tracking_core.h"
#include "synthetic_scene.h"
#include "thousand_dataset.h"

#include <benchmark/benchmark.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <optional>
#include <string>

namespace {

using namespace engine::tracking;
namespace hard = engine::tracking::synthetic;

struct Tally {
    int seen = 0, found = 0;
    double rate() const { return seen ? double(found) / seen : 0; }
};

const char* tiltBin(double tiltDeg) {
    static const double edges[] = {35, 45, 55, 65};
    static const char* names[] = {"tilt 0-35", "tilt 35-45", "tilt 45-55", "tilt 55-65", "tilt 65+"};
    return names[std::find_if(std::begin(edges), std::end(edges), [&](double e) { return tiltDeg < e; }) -
                 std::begin(edges)];
}

// One pipeline's results over the frames, binned.
struct Report {
    std::map<std::string, Tally> bins;
    int falsePositives = 0;
    std::vector<double> cornerErrors, ms, processorMs;

    void count(const hard::PlacedPrint& p, hard::FrameKind kind, bool found) {
        const char* size = p.areaShare < 0.25   ? "size 12-25 %"
                           : p.areaShare < 0.45 ? "size 25-45 %"
                                                : "size 45-70 %";
        const char* visible = p.visibleShare >= 0.98 ? "whole in frame" : "partly outside";
        for (const std::string& bin :
             {std::string("all"), std::string(tiltBin(p.tiltDeg)), std::string(size), std::string(visible),
              std::string("kind ") + hard::frameKindName(kind)}) {
            ++bins[bin].seen;
            bins[bin].found += found;
        }
    }
};

using bench::median;

// VESTRO_HARD_VIEWS_FAULTS=1 lists our false positives frame by frame; VESTRO_HARD_VIEWS_MISSES=1
// tallies why prints were missed (below); VESTRO_HARD_VIEWS_ORB=0 leaves the plain pipeline out (its
// column then reads 0), a run a few times quicker while trying changes.
bool envOff(const char* name) {
    const char* v = std::getenv(name);
    return v && std::string(v) == "0";
}
bool envOn(const char* name) {
    const char* v = std::getenv(name);
    return v && std::string(v) == "1";
}

// Scores one pipeline's homographies (print or reference px -> frame px) against the frame's truth.
void score(Report& report, const hard::HardFrame& frame, const std::vector<std::optional<cv::Matx33d>>& found,
           const std::vector<std::vector<cv::Point2f>>& localCorners, int seed = -1) {
    std::vector<bool> placed(found.size(), false);
    for (const auto& p : frame.prints) {
        if (p.target < 0) continue;
        placed[size_t(p.target)] = true;
        const auto& h = found[size_t(p.target)];
        double error = 1e9;
        if (h) {
            std::vector<cv::Point2f> corners;
            cv::perspectiveTransform(localCorners[size_t(p.target)], corners, cv::Mat(*h));
            error = hard::medianCornerError(corners, p.corners);
        }
        const bool ok = error <= 10;
        report.count(p, frame.kind, ok);
        if (ok) report.cornerErrors.push_back(error);
        if (h && !ok) ++report.falsePositives;
        if (h && !ok && seed >= 0)
            std::printf("false positive: frame %d print %d %.1f px off, tilt %.0f, area %.2f, visible %.2f\n",
                        seed, p.target, error, p.tiltDeg, p.areaShare, p.visibleShare);
    }
    for (size_t t = 0; t < found.size(); ++t) {
        report.falsePositives += found[t] && !placed[t];
        if (found[t] && !placed[t] && seed >= 0)
            std::printf("false positive: frame %d print %zu not in it\n", seed, t);
    }
}

// `ours` beside `other` (by default the plain ORB pipeline) on the same frames.
void printTable(const Report& ours, const Report& orb, int frames, const char* oursName = "ours",
                const char* otherName = "ORB") {
    std::printf("\nhard views: %d frames, cold, one thread\n%-18s %8s %8s %8s\n", frames, "prints", "count",
                oursName, otherName);
    for (const auto& [bin, tally] : ours.bins)
        std::printf("%-18s %8d %7.1f%% %7.1f%%\n", bin.c_str(), tally.seen, 100 * tally.rate(),
                    100 * orb.bins.at(bin).rate());
    std::printf("%-18s %8s %8d %8d\n", "false positives", "", ours.falsePositives, orb.falsePositives);
    std::printf("%-18s %8s %7.2fpx %7.2fpx\n", "corner error (med)", "", median(ours.cornerErrors),
                median(orb.cornerErrors));
    std::printf("%-18s %8s %7.1fms %7.1fms\n", "time per frame", "", median(ours.ms), median(orb.ms));
    std::printf("%-18s %8s %7.1fms %7.1fms\n\n", "processor time", "", median(ours.processorMs),
                median(orb.processorMs));
}

// The calling thread's processor time, ms: on a shared machine the wall time also holds the waits
// for a processor.
double threadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Why prints are missed, by tilt: how many of the descriptor search's matches to a missed print
// agree with its true place (within 4 px). A robust fit needs 8; fewer means the features or the
// search lost it, more means a later step did.
struct MissTally {
    FeatureDetector features{FeatureSettings{}};
    std::map<std::string, int> bins;

    void explain(const cv::Mat& gray, const hard::HardFrame& frame, const std::vector<TargetRecord>& targets,
                 const DescriptorIndex& index, const std::vector<std::optional<cv::Matx33d>>& found) {
        std::optional<Features> seen;
        std::vector<FeatureMatch> matches;
        for (const auto& p : frame.prints) {
            if (p.target < 0) continue;
            const auto& target = targets[size_t(p.target)];
            const auto& h = found[size_t(p.target)];
            if (h && hard::medianCornerError(projectPoints(*h, target.corners()), p.corners) <= 10) continue;
            if (!seen) {
                seen = features.detect(gray);
                matches =
                    index.match(seen->descriptors, DetectorSettings{}.ratio, DetectorSettings{}.maxDistance);
            }
            const cv::Matx33d truth(cv::getPerspectiveTransform(target.corners(), p.corners));
            int agreeing = 0;
            for (const auto& m : matches)
                if (m.target == p.target) {
                    const auto at = projectPoints(truth, {target.keypoints[size_t(m.keypoint)].pt});
                    agreeing += cv::norm(at[0] - seen->keypoints[size_t(m.query)].pt) < 4;
                }
            const char* band = agreeing < 4 ? "0-3" : agreeing < 8 ? "4-7" : "8+";
            ++bins[std::string(tiltBin(p.tiltDeg)) + ", true matches " + band];
        }
    }
    void print() const {
        std::printf("missed prints by tilt and by matches that agree with the truth\n");
        for (const auto& [bin, n] : bins)
            std::printf("  %-34s %5d\n", bin.c_str(), n);
    }
};

template <typename F> std::vector<std::optional<cv::Matx33d>> timedRun(Report& report, F&& run) {
    const auto start = std::chrono::steady_clock::now();
    const double processorStart = threadMs();
    auto found = run();
    report.processorMs.push_back(threadMs() - processorStart);
    report.ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    return found;
}

// The target prints of the hard views, their distractors, and the prints' corners in print and in
// reference px.
struct HardScene {
    std::vector<cv::Mat> prints, distractors;
    std::vector<TargetRecord> targets;
    std::vector<std::vector<cv::Point2f>> printCorners, referenceCorners;

    explicit HardScene(size_t targetCount) {
        for (size_t i = 0; i < targetCount; ++i) {
            prints.push_back(testing::makePrint(500 + i));
            targets.push_back(buildTarget(prints.back(), "print" + std::to_string(i), 20, "print"));
            const cv::Size2f s(prints.back().size());
            printCorners.push_back({{0, 0}, {s.width, 0}, {s.width, s.height}, {0, s.height}});
            referenceCorners.push_back(targets.back().corners());
        }
        for (uint64_t i = 0; i < 8; ++i)
            distractors.push_back(testing::makePrint(3000 + i));
    }

    hard::HardFrame frame(int seed) const {
        return hard::makeHardFrame(prints, distractors, testing::photographs(), {}, uint64_t(seed));
    }
};

// One cold look of the tracker at the frame: the homography of each target it saw.
std::vector<std::optional<cv::Matx33d>> coldLook(TrackingCore& core, const cv::Mat& gray, size_t targets) {
    core.reset();
    core.process(gray, 0);
    std::vector<std::optional<cv::Matx33d>> found(targets);
    for (size_t t = 0; t < targets; ++t)
        if (core.seen(int(t))) found[t] = core.homography(int(t));
    return found;
}

void BM_HardViews(benchmark::State& state) {
    const size_t targetCount = size_t(state.range(0));
    const int frames = int(state.range(1));
    cv::setNumThreads(1);
    const HardScene scene(targetCount);
    const auto& [prints, distractors, targets, printCorners, referenceCorners] = scene;
    const bench_tracking::BaselinePipeline orb(prints, false);
    TrackingCore core(targets, CameraIntrinsics::fromFieldOfView(640, 480, 60));
    Report ours, plain;
    const bool withOrb = !envOff("VESTRO_HARD_VIEWS_ORB"), showFaults = envOn("VESTRO_HARD_VIEWS_FAULTS");
    std::optional<MissTally> misses;
    std::optional<DescriptorIndex> index;
    if (envOn("VESTRO_HARD_VIEWS_MISSES")) misses.emplace(), index.emplace(targets);
    for (auto _ : state) {
        for (int f = 0; f < frames; ++f) {
            const auto frame = scene.frame(f);
            const cv::Mat gray = testing::toGray(frame.bgr);
            const auto mine = timedRun(ours, [&] { return coldLook(core, gray, targetCount); });
            score(ours, frame, mine, referenceCorners, showFaults ? f : -1);
            if (misses) misses->explain(gray, frame, targets, *index, mine);
            if (withOrb)
                score(plain, frame, timedRun(plain, [&] { return orb.detect(gray); }), printCorners);
            else
                score(plain, frame, std::vector<std::optional<cv::Matx33d>>(targetCount), printCorners);
        }
    }
    printTable(ours, plain, frames);
    if (misses) misses->print();
    state.counters["rate"] = ours.bins["all"].rate();
    state.counters["orb_rate"] = plain.bins["all"].rate();
    state.counters["false_positives"] = ours.falsePositives;
    state.counters["corner_median_px"] = median(ours.cornerErrors);
    state.counters["median_ms"] = median(ours.ms);
    state.counters["median_processor_ms"] = median(ours.processorMs);
    cv::setNumThreads(-1);
}

// The same frames with the four target prints among a thousand in one dataset (the other 996 from
// the thousand-print benchmark's dataset: never in view, so any report of one is a false
// positive), beside the four alone. range:1 keeps only the features a dataset this large
// searches, as `vestro-dataset build --range` writes it, of the four too.
void BM_HardViewsThousand(benchmark::State& state) {
    const int frames = int(state.range(0));
    const bool range = state.range(1) == 1;
    cv::setNumThreads(1);
    HardScene scene(4);
    if (range)
        for (auto& t : scene.targets)
            keepOftenFound(t);
    std::vector<TargetRecord> thousand = scene.targets;
    const auto& others = bench_tracking::thousandPrints(range).targets();
    thousand.insert(thousand.end(), others.begin() + long(scene.targets.size()), others.end());
    const auto camera = CameraIntrinsics::fromFieldOfView(640, 480, 60);
    TrackingCore four(scene.targets, camera), all(thousand, camera);
    Report inThousand, alone;
    for (auto _ : state) {
        for (int f = 0; f < frames; ++f) {
            const auto frame = scene.frame(f);
            const cv::Mat gray = testing::toGray(frame.bgr);
            score(inThousand, frame, timedRun(inThousand, [&] { return coldLook(all, gray, thousand.size()); }),
                  scene.referenceCorners);
            score(alone, frame, timedRun(alone, [&] { return coldLook(four, gray, scene.targets.size()); }),
                  scene.referenceCorners);
        }
    }
    printTable(inThousand, alone, frames, "of 1000", "4 alone");
    state.counters["rate"] = inThousand.bins["all"].rate();
    state.counters["four_rate"] = alone.bins["all"].rate();
    state.counters["false_positives"] = inThousand.falsePositives;
    state.counters["four_false_positives"] = alone.falsePositives;
    state.counters["median_processor_ms"] = median(inThousand.processorMs);
    state.counters["four_median_processor_ms"] = median(alone.processorMs);
    cv::setNumThreads(-1);
}

} // namespace

BENCHMARK(BM_HardViewsThousand)
    ->ArgNames({"frames", "range"})
    ->Args({1500, 0})
    ->Args({1500, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_HardViews)
    ->ArgNames({"prints", "frames"})
    ->Args({4, 400})
    ->Args({4, 1500}) // the steep bins hold 4 times as many prints: rates to about 5 points
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
