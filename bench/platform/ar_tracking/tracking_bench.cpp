// Tracking speed at 640x480: a detection frame (nothing followed yet) and a tracking frame (targets
// followed, searches on schedule), with 1, 4 and 100 targets, on one thread and on OpenCV's default
// threads; the plain per-target pipeline on the same frames for comparison; and the recognition rate
// by tilt with the corner error.
//
// Arguments: targets in the dataset, prints in view, OpenCV threads (0 = default).

#include "baseline_pipeline.h"
#include "bench/support/stats.h"
#include "platform/ar_tracking/dataset_builder.h"
#include "platform/ar_tracking/descriptor_index.h"
#include "platform/ar_tracking/feature_detector.h"
#include "platform/ar_tracking/quad_check.h"
#include "platform/ar_tracking/synthetic_views.h"
#include "platform/ar_tracking/tracking_core.h"
#include "synthetic_scene.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <map>

namespace {

using namespace engine::tracking;
using testing::PrintView;

// Used both to draw the prints into the frames and to set up the tracker, so the true homographies
// and corners from viewOf are in the same frame pixels as what the tracker reports. A tracker
// given other intrinsics than the drawing would no longer match the frames.
const CameraIntrinsics kCamera = CameraIntrinsics::fromFieldOfView(640, 480, 60);

// Print i comes from seed 500 + i whatever n is, so print 0 is the same picture in a dataset of 1
// and of 100. The list is shared and only grows: it can hold more than n prints after an earlier,
// larger call. A larger call may also move the elements, so don't keep a reference to a single
// print across calls.
const std::vector<cv::Mat>& prints(size_t n) {
    static std::vector<cv::Mat> all;
    while (all.size() < n)
        all.push_back(testing::makePrint(500 + all.size()));
    return all;
}

// Builds the targets of each dataset size once and keeps them for later benchmarks. Sizes don't
// share records: records(100) builds print 0 again even when records(1) holds it. A std::map
// doesn't move its values when others are added, so the returned reference stays valid, which
// matters because the trackers refer to these targets while they run.
const std::vector<TargetRecord>& records(size_t n) {
    static std::map<size_t, std::vector<TargetRecord>> cache;
    auto& r = cache[n];
    if (r.empty())
        for (size_t i = 0; i < n; ++i)
            r.push_back(buildTarget(prints(n)[i], "print" + std::to_string(i), 20, "print"));
    return r;
}

// Where four prints stand in one frame, as offsets of the frame's size from its centre.
const cv::Point2d kFourPlaces[] = {{-0.24, -0.24}, {0.24, -0.24}, {0.24, 0.24}, {-0.24, 0.24}};

// `visible` prints (1 or 4) of the dataset in a cluttered frame; `phase` moves them a little.
cv::Mat frameWith(int visible, double phase, std::vector<std::vector<cv::Point2f>>* corners = nullptr) {
    cv::Mat frame = testing::makeBackground({640, 480}, 0);
    // Print i is drawn from the same picture as target i of records(n), so callers check targets 0
    // to visible - 1. Four prints are 0.4 of the frame wide and centred 0.24 from the middle:
    // untilted, each covers 0.04 to 0.44 on its side, which leaves a gap between neighbours and a
    // margin to the frame's edge.
    for (int i = 0; i < visible; ++i) {
        PrintView v{15 + 10 * std::sin(phase), 5 * std::cos(phase), 10 * std::sin(phase),
                    visible == 1 ? 0.6 : 0.4,
                    visible == 1 ? cv::Point2d(0.05 * std::sin(phase), 0.03 * std::cos(phase)) : kFourPlaces[i]};
        // The prints have the frame's 4:3 shape, so the frame's size serves as the picture's size
        // here.
        const auto truth = testing::viewOf(kCamera, {640, 480}, 0.2, v);
        testing::drawPrint(frame, prints(size_t(visible))[size_t(i)], truth.homography);
        if (corners) corners->push_back(truth.corners);
    }
    cv::Mat gray;
    cv::cvtColor(frame, gray, cv::COLOR_BGR2GRAY);
    return gray;
}

// Reads the third benchmark argument, so it suits only benchmarks registered with one. The
// argument's 0 becomes -1, which asks OpenCV for its default, whereas passing 0 on would switch
// its threading off. The setting holds for the whole process, so the callers put -1 back at their
// end.
void setThreads(benchmark::State& state) {
    cv::setNumThreads(state.range(2) == 0 ? -1 : int(state.range(2)));
}

// Adds no counters when nothing was timed, as there is no median of an empty list.
void reportPercentiles(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    state.counters["median_ms"] = bench::median(ms);
    state.counters["p99_ms"] = bench::percentile(ms, 0.99);
}

// Times each iteration by itself, because the benchmark library's own figure is a mean and can't
// give a median or a 99th percentile. The work runs once per iteration, and storing the sample
// falls outside the measured span.
template <typename F> void timed(benchmark::State& state, F&& work) {
    std::vector<double> ms;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    reportPercentiles(state, ms);
}

void BM_DetectionFrame(benchmark::State& state) {
    const auto& targets = records(size_t(state.range(0)));
    const int visible = int(state.range(1));
    const cv::Mat gray = frameWith(visible, 0);
    TrackingCore core(targets, kCamera);
    setThreads(state);
    int seen = 0;
    timed(state, [&] {
        // Forgets the targets seen in the previous iteration. Without it the second iteration
        // would already be following them and would no longer measure a cold detection.
        core.reset();
        core.process(gray, 0);
    });
    // Looks at the state left by the last iteration: with 4 prints in view, 4 means that all were
    // recognised.
    for (int i = 0; i < visible; ++i)
        seen += core.seen(i);
    state.counters["seen"] = seen;
    cv::setNumThreads(-1);
}

void BM_TrackingFrame(benchmark::State& state) {
    const auto& targets = records(size_t(state.range(0)));
    const int visible = int(state.range(1));
    // One full turn of the phase in 60 steps: the frame after the last has phase 2 pi, the same as
    // the first, so the sequence can repeat without a jump that would make the tracker lose its
    // targets.
    std::vector<cv::Mat> frames;
    for (int f = 0; f < 60; ++f)
        frames.push_back(frameWith(visible, f / 60.0 * 2 * CV_PI));
    TrackingCore core(targets, kCamera);
    setThreads(state);
    // Frames from a cold start until every print in view is seen: the first search may miss one, the
    // scheduled band searches pick it up.
    int framesToSeeAll = 0;
    // The counter goes up after the frame that succeeds too, so seeing all prints in the very
    // first frame gives 1. The loop gives up after all 60 frames, and the measurement then starts
    // with whatever is being followed.
    for (bool all = false; !all && framesToSeeAll < int(frames.size()); ++framesToSeeAll) {
        core.process(frames[size_t(framesToSeeAll)], framesToSeeAll / 30.0);
        all = true;
        for (int i = 0; i < visible; ++i)
            all = all && core.seen(i);
    }
    state.counters["frames_to_see_all"] = framesToSeeAll;
    // Goes on with the frame after the warm-up's last one. Only the picture index wraps round; the
    // time f / 30 keeps rising, so the tracker gets steady 30 fps timestamps across the repeat.
    size_t f = size_t(framesToSeeAll);
    long lostFrames = 0;
    std::vector<double> followMs, searchMs;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const auto report = core.process(frames[f % frames.size()], double(f) / 30.0);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        (report.detectionRan ? searchMs : followMs).push_back(ms);
        ++f;
        // Counts prints, not frames: two of four prints unseen in one frame add 2, so
        // missed_per_frame can reach the number of prints in view.
        for (int i = 0; i < visible; ++i)
            lostFrames += !core.seen(i);
    }
    // Each timed frame is in just one of the two lists, so their sizes add up to the frames run.
    // The floor of 1 below keeps the shares from dividing by zero.
    const double frameCount = double(followMs.size() + searchMs.size());
    state.counters["search_share"] = double(searchMs.size()) / std::max(1.0, frameCount);
    state.counters["missed_per_frame"] = double(lostFrames) / std::max(1.0, frameCount);
    std::vector<double> all = followMs;
    all.insert(all.end(), searchMs.begin(), searchMs.end());
    reportPercentiles(state, all);
    if (!searchMs.empty()) state.counters["search_median_ms"] = bench::median(searchMs);
    // Frames that only follow the targets, without the scheduled search for new ones.
    if (!followMs.empty()) {
        state.counters["follow_median_ms"] = bench::median(followMs);
        state.counters["follow_p99_ms"] = bench::percentile(followMs, 0.99);
    }
    cv::setNumThreads(-1);
}

// Where a detection frame's time goes: frame features, the index search, and the rest (homographies
// of the candidate targets, re-alignment of the detections).
void BM_DetectionStages(benchmark::State& state) {
    const auto& targets = records(size_t(state.range(0)));
    const cv::Mat gray = frameWith(int(state.range(1)), 0);
    // Fixed at one thread, as this benchmark has no threads argument, so that the stage times can
    // be set against each other.
    cv::setNumThreads(1);
    const DetectorSettings settings;
    const FeatureDetector features(settings.features);
    const DescriptorIndex index(targets);
    TrackingCore core(targets, kCamera);
    std::vector<double> featureMs, matchMs, totalMs;
    size_t matches = 0, candidates = 0;
    const auto since = [](auto start) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    };
    // Features and matching are run here by themselves, then the tracker does the whole frame
    // again from cold. The rest is therefore a difference: frame_ms less features_ms and match_ms.
    // With 12, 5 and 20 ms, for example, about 3 ms would remain.
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const Features f = features.detect(gray);
        featureMs.push_back(since(start));
        start = std::chrono::steady_clock::now();
        const auto m = index.match(f.descriptors, settings.ratio, settings.maxDistance);
        matchMs.push_back(since(start));
        // Matches per target. Those with at least minMatches count as candidates, an indication of
        // how many homographies the frame asks for. The frame is the same each time, so the last
        // iteration's counts are kept instead of a sum.
        std::map<int, int> votes;
        for (const auto& x : m)
            ++votes[x.target];
        matches = m.size();
        candidates = size_t(std::count_if(votes.begin(), votes.end(),
                                          [&](const auto& v) { return v.second >= settings.minMatches; }));
        start = std::chrono::steady_clock::now();
        core.reset();
        core.process(gray, 0);
        totalMs.push_back(since(start));
    }
    state.counters["features_ms"] = bench::median(featureMs);
    state.counters["match_ms"] = bench::median(matchMs);
    state.counters["frame_ms"] = bench::median(totalMs);
    state.counters["matches"] = double(matches);
    state.counters["candidates"] = double(candidates);
    state.counters["index_rows"] = double(index.rows());
    cv::setNumThreads(-1);
}

void BM_BaselineFrame(benchmark::State& state) {
    const int n = int(state.range(0));
    const int visible = int(state.range(1));
    const bool sift = state.range(3) != 0;
    // Takes begin() + n and not end(), because the shared list may be longer: after a benchmark
    // with 100 targets, n = 1 must still give the baseline one print. Both calls ask for the same
    // n, so the second can't grow the list and both iterators stay valid.
    const std::vector<cv::Mat> p(prints(size_t(n)).begin(), prints(size_t(n)).begin() + n);
    const bench_tracking::BaselinePipeline baseline(p, sift);
    const cv::Mat gray = frameWith(visible, 0);
    setThreads(state);
    std::vector<std::optional<cv::Matx33d>> found;
    // The result is kept outside the timed work so the last iteration's detections can be counted
    // below. That count reads the first `visible` entries, so the dataset must hold at least as
    // many prints as are in view.
    timed(state, [&] { found = baseline.detect(gray); });
    state.counters["seen"] =
        double(std::count_if(found.begin(), found.begin() + visible, [](const auto& h) { return bool(h); }));
    cv::setNumThreads(-1);
}

// Cold recognition (one frame, nothing followed before) of one print at a given tilt, over varied
// views: rate, corner error of ours, and the ORB and SIFT baselines' rates.
void BM_RecognitionByTilt(benchmark::State& state) {
    const double tilt = double(state.range(0));
    const auto& targets = records(1);
    const bench_tracking::BaselinePipeline orb({prints(1)[0]}, false), sift({prints(1)[0]}, true);
    // The seed depends on the tilt alone, so a rerun sees the same views. The braces of PrintView
    // also fix the order of the draws, left to right, which the arguments of a function call would
    // not.
    cv::RNG rng(uint64_t(tilt) + 1);
    int views = 0, ours = 0, orbFound = 0, siftFound = 0;
    std::vector<double> errors;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            PrintView v{tilt,
                        rng.uniform(-180.0, 180.0),
                        rng.uniform(-10.0, 10.0),
                        rng.uniform(0.45, 0.8),
                        {rng.uniform(-0.08, 0.08), rng.uniform(-0.08, 0.08)}};
            const auto truth = testing::viewOf(kCamera, {640, 480}, 0.2, v);
            cv::Mat frame = testing::makeBackground({640, 480}, i % 4);
            testing::drawPrint(frame, prints(1)[0], truth.homography);
            cv::Mat gray;
            cv::cvtColor(frame, gray, cv::COLOR_BGR2GRAY);
            TrackingCore core(targets, kCamera);
            core.process(gray, 0);
            ++views;
            // A print counts as soon as the tracker reports it, however far off its corners are;
            // the corner counters below tell how good those reports were.
            if (core.seen(0)) {
                ++ours;
                const auto corners = projectPoints(core.homography(0), targets[0].corners());
                // Adds four errors per recognised view, so the median and the share under 5 px are
                // over corners, not views. With 10 views recognised and 30 of their 40 corners
                // within 5 px, the share is 0.75.
                for (size_t k = 0; k < 4; ++k)
                    errors.push_back(cv::norm(corners[k] - truth.corners[k]));
            }
            orbFound += bool(orb.detect(gray)[0]);
            siftFound += bool(sift.detect(gray)[0]);
        }
    }
    state.counters["rate"] = double(ours) / views;
    state.counters["orb_baseline_rate"] = double(orbFound) / views;
    state.counters["sift_baseline_rate"] = double(siftFound) / views;
    if (!errors.empty()) {
        state.counters["corner_median_px"] = bench::median(errors);
        state.counters["corners_under_5px"] =
            double(std::count_if(errors.begin(), errors.end(), [](double e) { return e < 5; })) /
            errors.size();
    }
}

// Cold recognition of a print facing the camera by its size: print width as a percentage of the frame
// width (the share of the frame area is about the square of it).
void BM_RecognitionBySize(benchmark::State& state) {
    const double fill = double(state.range(0)) / 100;
    const auto& targets = records(1);
    cv::RNG rng(uint64_t(state.range(0)) + 100);
    int views = 0, ours = 0;
    for (auto _ : state) {
        for (int i = 0; i < 20; ++i) {
            // The centre moves by up to 0.2 of the frame. At the largest registered width, 50 %,
            // an untilted print reaches 0.2 + 0.25 = 0.45 from the middle, still inside the
            // frame's edge at 0.5, so size is measured without cutting prints off.
            PrintView v{rng.uniform(0.0, 20.0),
                        rng.uniform(-180.0, 180.0),
                        rng.uniform(-10.0, 10.0),
                        fill,
                        {rng.uniform(-0.2, 0.2), rng.uniform(-0.2, 0.2)}};
            cv::Mat frame = testing::makeBackground({640, 480}, i % 4);
            testing::drawPrint(frame, prints(1)[0], testing::viewOf(kCamera, {640, 480}, 0.2, v).homography);
            cv::Mat gray;
            cv::cvtColor(frame, gray, cv::COLOR_BGR2GRAY);
            TrackingCore core(targets, kCamera);
            core.process(gray, 0);
            ++views;
            ours += core.seen(0);
        }
    }
    state.counters["rate"] = double(ours) / views;
    // For example, width_pct 50 gives 0.25 of the frame's area and 10 gives 0.01.
    state.counters["frame_area_share"] = fill * fill; // the prints have the frame's aspect
}

// A still print under sensor noise: how much the corners shake, raw (from the homography) and after
// the pose filter. RMS distance from each corner's mean position, px.
void BM_StaticJitter(benchmark::State& state) {
    const auto& targets = records(1);
    cv::Mat frame = testing::makeBackground({640, 480}, 1);
    testing::drawPrint(frame, prints(1)[0],
                       testing::viewOf(kCamera, {640, 480}, 0.2, PrintView{20, 5, 5, 0.5}).homography);
    cv::Mat clean;
    cv::cvtColor(frame, clean, cv::COLOR_BGR2GRAY);
    std::vector<std::vector<cv::Point2f>> raw, filtered;
    for (auto _ : state) {
        TrackingCore core(targets, kCamera);
        for (int f = 0; f < 150; ++f) {
            // The noise is written into the image, so each frame starts from a fresh copy;
            // otherwise it would pile up from frame to frame. Gain 1 and zeros elsewhere leave
            // noise as the only trouble, and the frame number as seed makes it differ between
            // frames yet repeat between runs.
            cv::Mat noisy = clean.clone();
            synthetic::applyTroubles(
                noisy, {}, synthetic::CameraTroubles{0, 0, double(state.range(0)), 1, 0, 0, uint64_t(f)});
            const auto report = core.process(noisy, f / 30.0);
            // Leaves out the first second (30 frames at 30 fps), so the start-up doesn't count as
            // shake. Frames without a pose are skipped for both lists, which keeps raw and
            // filtered figures on the same frames, at most 120 per iteration.
            if (f < 30 || !report.poses[0]) continue;
            raw.push_back(projectPoints(core.homography(0), targets[0].corners()));
            std::vector<cv::Point2f> c;
            for (const auto& p : report.poses[0]->corners)
                c.emplace_back(p.x, p.y);
            filtered.push_back(c);
        }
    }
    // Measures spread about each corner's own mean, so a constant offset from the true place
    // doesn't show. If every corner is at x = 10 in one frame and 12 in the next, the mean is 11,
    // each distance 1 and the result 1 px. With no frames it gives -1, which can't be mistaken for
    // a perfectly still print.
    const auto rms = [](const std::vector<std::vector<cv::Point2f>>& frames) {
        if (frames.empty()) return -1.0;
        double sq = 0;
        for (size_t k = 0; k < 4; ++k) {
            cv::Point2d mean(0, 0);
            for (const auto& f : frames)
                mean += cv::Point2d(f[k]) / double(frames.size());
            for (const auto& f : frames)
                sq += std::pow(cv::norm(cv::Point2d(f[k]) - mean), 2);
        }
        return std::sqrt(sq / (4.0 * frames.size()));
    };
    state.counters["raw_rms_px"] = rms(raw);
    state.counters["filtered_rms_px"] = rms(filtered);
}

// Cold recognition under the troubles of a real camera, one at a time: motion blur (px), sensor noise
// (grey levels), dim light, and a block over part of the print. Tilt 0-45 degrees, print 40-80 % wide.
void BM_RecognitionWithTroubles(benchmark::State& state) {
    const int kind = int(state.range(0));
    const auto& targets = records(1);
    // Each kind has its own seed and so its own 30 views: the rates of two kinds compare samples
    // of views, not the same frames with and without a trouble.
    cv::RNG rng(uint64_t(kind) + 300);
    int views = 0, ours = 0;
    std::vector<double> errors;
    for (auto _ : state) {
        for (int i = 0; i < 30; ++i) {
            PrintView v{rng.uniform(0.0, 45.0),
                        rng.uniform(-180.0, 180.0),
                        rng.uniform(-10.0, 10.0),
                        rng.uniform(0.4, 0.8),
                        {rng.uniform(-0.05, 0.05), rng.uniform(-0.05, 0.05)}};
            const auto truth = testing::viewOf(kCamera, {640, 480}, 0.2, v);
            cv::Mat frame = testing::makeBackground({640, 480}, i % 4);
            testing::drawPrint(frame, prints(1)[0], truth.homography);
            synthetic::CameraTroubles t;
            t.seed = uint64_t(i);
            if (kind == 1) t.motionBlurPx = 5, t.motionAngleDeg = rng.uniform(0.0, 180.0);
            if (kind == 2) t.noiseSigma = 8;
            if (kind == 3) t.gain = 0.45, t.offset = 10;
            if (kind == 4) t.occludedShare = 0.4;
            // Comes after the print is drawn and before the grey conversion, so the trouble
            // affects print and background together. The true corners tell it where the print is,
            // which the covering block needs.
            synthetic::applyTroubles(frame, truth.corners, t);
            cv::Mat gray;
            cv::cvtColor(frame, gray, cv::COLOR_BGR2GRAY);
            TrackingCore core(targets, kCamera);
            core.process(gray, 0);
            ++views;
            if (!core.seen(0)) continue;
            ++ours;
            const auto corners = projectPoints(core.homography(0), targets[0].corners());
            for (size_t k = 0; k < 4; ++k)
                errors.push_back(cv::norm(corners[k] - truth.corners[k]));
        }
    }
    state.counters["rate"] = double(ours) / views;
    if (!errors.empty()) state.counters["corner_median_px"] = bench::median(errors);
}

// Detections where there is nothing to find: cold searches of frames showing four prints that are
// not in the 100-print dataset, at the sizes and slants of the other figures.
void BM_FalseDetections(benchmark::State& state) {
    const auto& targets = records(100);
    cv::RNG rng(900);
    int frames = 0, detections = 0;
    for (auto _ : state) {
        TrackingCore core(targets, kCamera);
        for (int i = 0; i < 40; ++i) {
            cv::Mat frame = testing::makeBackground({640, 480}, i % 4);
            for (int k = 0; k < 4; ++k) {
                PrintView v{rng.uniform(0.0, 45.0), rng.uniform(-180.0, 180.0), rng.uniform(-10.0, 10.0),
                            rng.uniform(0.3, 0.45), kFourPlaces[k]};
                // Seeds run from 2000 to 2000 + 4 * 39 + 3 = 2159, while the dataset's prints use
                // 500 to 599. No drawn print is a target, so each target seen below is a false
                // detection.
                testing::drawPrint(frame, testing::makePrint(uint64_t(2000 + 4 * i + k)),
                                   testing::viewOf(kCamera, {640, 480}, 0.2, v).homography);
            }
            cv::Mat gray;
            cv::cvtColor(frame, gray, cv::COLOR_BGR2GRAY);
            // One tracker serves all frames, since setting it up for 100 targets each time would
            // be wasted work; the reset is what makes each search cold.
            core.reset();
            core.process(gray, 0);
            ++frames;
            for (size_t t = 0; t < targets.size(); ++t)
                detections += core.seen(int(t));
        }
    }
    // Several targets wrongly seen in one frame all count: 2 detections over 40 frames give 0.05.
    state.counters["false_per_frame"] = double(detections) / frames;
}

} // namespace

// The number of visible prints must not exceed the targets, as print i in view is looked up as
// target i.
BENCHMARK(BM_DetectionFrame)
    ->ArgNames({"targets", "visible", "threads"})
    ->Args({1, 1, 1})
    ->Args({1, 1, 0})
    ->Args({4, 4, 1})
    ->Args({4, 4, 0})
    ->Args({100, 1, 1})
    ->Args({100, 4, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrackingFrame)
    ->ArgNames({"targets", "visible", "threads"})
    ->Args({1, 1, 1})
    ->Args({100, 1, 1})
    ->Args({1, 1, 0})
    ->Args({4, 4, 1})
    ->Args({4, 4, 0})
    ->Args({100, 4, 1})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DetectionStages)
    ->ArgNames({"targets", "visible"})
    ->Args({1, 1})
    ->Args({100, 1})
    ->Args({100, 4})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineFrame)
    ->ArgNames({"targets", "visible", "threads", "sift"})
    ->Args({1, 1, 1, 0})
    ->Args({4, 4, 1, 0})
    ->Args({100, 1, 1, 0})
    ->Args({1, 1, 1, 1})
    ->Unit(benchmark::kMillisecond);
// Tilts 0 to 70 degrees in steps of 10. One iteration already covers 20 views; more would draw
// further views from the same generator and lengthen the run.
BENCHMARK(BM_RecognitionByTilt)
    ->ArgName("tilt")
    ->DenseRange(0, 70, 10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_RecognitionBySize)
    ->ArgName("width_pct")
    ->Arg(10)
    ->Arg(15)
    ->Arg(20)
    ->Arg(25)
    ->Arg(30)
    ->Arg(40)
    ->Arg(50)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// 0 none, 1 motion blur 5 px, 2 noise 8, 3 light x0.45, 4 40 % of the print covered.
BENCHMARK(BM_RecognitionWithTroubles)
    ->ArgName("trouble")
    ->DenseRange(0, 4)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FalseDetections)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StaticJitter)
    ->ArgName("noise_sigma")
    ->Arg(3)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Supplies main, which runs the benchmarks registered by every source file linked into the
// program, so none of those files may have a main of its own.
BENCHMARK_MAIN();
