// A brand's whole range in one dataset: a thousand generated prints. The dataset is built once (on
// every core) and kept beside this program (thousand-prints/, delete it to build again), with a
// copy as `vestro-dataset build --range` writes it (thousand-prints-range/: only the features a
// dataset this large searches); then the time to load each and set the tracker up, the memory a
// print takes, and cold detection with one of the thousand in view against a dataset holding that
// print alone (every feature, as an app with a few prints has it), on the same frames.

#include "bench/support/stats.h"
#include "platform/ar_tracking/dataset_builder.h"
#include "platform/ar_tracking/feature_ranking.h"
#include "platform/ar_tracking/quad_check.h"
#include "platform/ar_tracking/target_dataset.h"
#include "platform/ar_tracking/tracking_core.h"
#include "synthetic_scene.h"
#include "thousand_dataset.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <thread>

namespace {

using namespace engine::tracking;
using Clock = std::chrono::steady_clock;

using bench_tracking::kThousandPrints;
constexpr int kPrints = kThousandPrints;

std::filesystem::path datasetFolder(bool range) {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() /
           (range ? "thousand-prints-range" : "thousand-prints");
}

uint64_t seedOf(int print) {
    return 10000 + uint64_t(print);
}

void buildDataset() {
    std::vector<TargetRecord> records(kPrints);
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (unsigned w = 0; w < std::max(1u, std::thread::hardware_concurrency()); ++w)
        workers.emplace_back([&] {
            cv::setNumThreads(1);
            for (int i = next++; i < kPrints; i = next++)
                records[size_t(i)] =
                    buildTarget(testing::makePrint(seedOf(i)), "print" + std::to_string(i), 20, "print");
        });
    for (auto& w : workers)
        w.join();
    TargetDataset(std::move(records)).save(datasetFolder(false));
}

void saveRangeOf(const TargetDataset& whole) {
    std::vector<TargetRecord> records = whole.targets();
    for (auto& r : records)
        keepOftenFound(r);
    TargetDataset(std::move(records)).save(datasetFolder(true));
}

// A dataset made before the features were scored is made again.
std::optional<TargetDataset> loadCurrent(bool range) {
    try {
        TargetDataset d = TargetDataset::load(datasetFolder(range));
        if (d.size() == size_t(kPrints) && !d.targets()[0].featureHits.empty()) return d;
    } catch (const DatasetError&) {
    }
    return std::nullopt;
}

// Whether a cached dataset comes from the builder as it is: its first print has the features the
// builder takes from that print now.
bool madeByThisBuilder(const TargetDataset& d) {
    return d.targets()[0].keypoints.size() ==
           buildTarget(testing::makePrint(seedOf(0)), "print0", 20, "print").keypoints.size();
}

} // namespace

const TargetDataset& bench_tracking::thousandPrints(bool range) {
    static const std::vector<TargetDataset> datasets = [] {
        auto whole = loadCurrent(false);
        const bool stale = !whole || !madeByThisBuilder(*whole);
        if (stale) {
            buildDataset();
            whole = loadCurrent(false);
        }
        auto kept = stale ? std::nullopt : loadCurrent(true);
        if (!kept) {
            saveRangeOf(*whole);
            kept = loadCurrent(true);
        }
        return std::vector<TargetDataset>{std::move(*whole), std::move(*kept)};
    }();
    return datasets[range ? 1 : 0];
}

namespace {

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The calling thread's processor time: steadier than the clock on a machine shared with others.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

using bench::median;

size_t bytesOf(const TargetRecord& r) {
    return r.descriptors.total() * r.descriptors.elemSize() + r.keypoints.size() * sizeof(cv::KeyPoint) +
           r.trackImage.total() * r.trackImage.elemSize() + r.trackPoints.size() * sizeof(cv::Point2f) +
           r.featureHits.size();
}

// Reading the file and setting the tracker up (its search index over every print), of the whole
// dataset (range:0) or of the one built for a range (range:1).
void BM_ThousandPrintsLoad(benchmark::State& state) {
    const bool range = state.range(0) == 1;
    bench_tracking::thousandPrints(range); // built before the clock runs
    // The quickest of the runs: other work on a shared machine only ever adds to the time.
    double loadMs = 1e9, setupMs = 1e9;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const TargetDataset d = TargetDataset::load(datasetFolder(range));
        loadMs = std::min(loadMs, msSince(start));
        const auto setup = Clock::now();
        const TrackingCore core(d.targets(), CameraIntrinsics::fromFieldOfView(640, 480, 60));
        setupMs = std::min(setupMs, msSince(setup));
        bytes = 0;
        for (const auto& r : d.targets())
            bytes += bytesOf(r);
    }
    state.counters["file_load_ms"] = loadMs;
    state.counters["tracker_setup_ms"] = setupMs;
    state.counters["kib_per_print"] = double(bytes) / kPrints / 1024;
    state.counters["file_kib_per_print"] =
        double(std::filesystem::file_size(datasetFolder(range) / kDatasetFeaturesFile)) / kPrints / 1024;
}

// Cold detection of one print of the thousand, with the whole range in the dataset (prints:1000,
// of every feature or as built for a range) or that print alone with every feature (prints:1):
// rate, prints wrongly seen, corner error and time per frame.
void BM_ThousandPrintsDetect(benchmark::State& state) {
    const bool whole = state.range(0) == kPrints;
    const auto& all = bench_tracking::thousandPrints(whole && state.range(1) == 1).targets();
    const auto camera = CameraIntrinsics::fromFieldOfView(640, 480, 60);
    cv::setNumThreads(1);
    std::optional<TrackingCore> range, alone;
    std::vector<TargetRecord> one; // the tracker keeps a reference to its targets
    if (whole) range.emplace(all, camera);
    cv::RNG rng(77);
    std::vector<double> ms, cpuMs, errors;
    int frames = 0, found = 0, wrong = 0;
    for (auto _ : state) {
        for (int f = 0; f < 60; ++f) {
            const int print = (f * 379) % kPrints;
            testing::PrintView v{rng.uniform(0.0, 45.0),
                                 rng.uniform(-180.0, 180.0),
                                 rng.uniform(-10.0, 10.0),
                                 rng.uniform(0.4, 0.8),
                                 {rng.uniform(-0.08, 0.08), rng.uniform(-0.08, 0.08)}};
            const cv::Mat picture = testing::makePrint(seedOf(print));
            const auto truth = testing::viewOf(camera, picture.size(), 0.2, v);
            cv::Mat frame = testing::makeBackground({640, 480}, f % 4);
            testing::drawPrint(frame, picture, truth.homography);
            const cv::Mat gray = testing::toGray(frame);
            if (!whole) {
                alone.reset();
                one = {all[size_t(print)]};
                alone.emplace(one, camera);
            }
            TrackingCore& core = whole ? *range : *alone;
            const int target = whole ? print : 0;
            const auto start = Clock::now();
            const double cpuStart = threadCpuMs();
            core.reset();
            core.process(gray, 0);
            ms.push_back(msSince(start));
            cpuMs.push_back(threadCpuMs() - cpuStart);
            ++frames;
            for (size_t t = 0; t < (whole ? all.size() : 0); ++t)
                wrong += int(t) != print && core.seen(int(t));
            if (!core.seen(target)) continue;
            ++found;
            errors.push_back(testing::medianCornerError(
                projectPoints(core.homography(target), all[size_t(print)].corners()), truth.corners));
        }
    }
    state.counters["rate"] = double(found) / frames;
    state.counters["median_ms"] = median(ms);
    state.counters["median_cpu_ms"] = median(cpuMs);
    state.counters["wrong_prints"] = wrong;
    state.counters["p99_ms"] = bench::percentile(ms, 0.99);
    if (!errors.empty()) state.counters["corner_median_px"] = median(errors);
    cv::setNumThreads(-1);
}

} // namespace

BENCHMARK(BM_ThousandPrintsLoad)
    ->ArgName("range")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThousandPrintsDetect)
    ->ArgNames({"prints", "range"})
    ->Args({1, 0})
    ->Args({kPrints, 0})
    ->Args({kPrints, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
