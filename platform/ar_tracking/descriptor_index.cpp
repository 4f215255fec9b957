#include "platform/ar_tracking/descriptor_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine::tracking {
namespace {

constexpr size_t kLargeIndexRows = 50000;
// Locality-sensitive hashing without multi-probing: on 100 targets a search took a tenth of the
// time of a probing index and kept nearly all of the matches at one target. ORB bits are far from
// independent, so buckets crowd as rows are added: a large index takes longer keys, which keep the
// buckets small, and fewer tables. On 100 targets (300,000 rows) 12 tables of 24 bits searched
// twice as fast as 16 of 20 and still gave each print of a four-print frame 9-14 matches, enough to
// be found; a small index keeps 16 tables of 20 bits, which find more matches there.
//
// A dataset held whole goes through OpenCV's index. The flat one (hash_index.h) searched four
// prints in 4-5 ms instead of 10, and 1,500 hard views at 19.9 instead of 31.1 ms a frame with as
// many prints found (92.2-93.0 % against 92.1 %, by table count and seed). But on a bent print the
// re-alignment settles on one of two rigid fits 5-8 px apart, another one from frame to frame, and
// the one of the last frame decides the surface follower's result: with the flat index its
// busy-middle scene missed the print's sides by 8 px. The flat index serves the first stage of a
// large dataset, where it is stored in the file.
constexpr uint64_t kFirstStageSeed = 7;
constexpr int kFirstStageTables = 12;
constexpr int kFirstStageKeyBits = 24;
constexpr int kDescriptorBytes = 32;
// The second stage: the targets matched again in full, the matches one needs in the first, and
// the share of the leader's matches a runner-up needs. In frames of one print of a thousand (a
// first stage of 300 rows per print), its own print had the most first-stage matches 17 times in
// 20 and was among the first two 19 times.
constexpr size_t kVerifiedTargets = 2;
constexpr int kMinVotes = 2;
constexpr double kRunnerUpShare = 0.5;

// The rows of a target that a large index keeps: those found in most of the builder's simulated
// views, or without that measure an even subset (rows are stored view by view and level by level,
// so every view and size stays represented). Rows stay in their stored order.
std::vector<int> keptRows(const TargetRecord& target, int kept) {
    const int n = target.descriptors.rows;
    std::vector<int> rows;
    if (kept >= n || target.featureHits.size() != size_t(n)) {
        for (int i = 0; i < kept; ++i)
            rows.push_back(int(int64_t(i) * n / kept));
        return rows;
    }
    // The least hits a kept row has: every row with more is kept, and the first ones with that many.
    std::array<int, 256> withHits{};
    for (const uint8_t h : target.featureHits)
        ++withHits[h];
    int least = 255, above = 0;
    while (above + withHits[size_t(least)] < kept)
        above += withHits[size_t(least--)];
    int atLeast = kept - above;
    for (int i = 0; i < n; ++i) {
        const int h = target.featureHits[size_t(i)];
        if (h > least || (h == least && atLeast-- > 0)) rows.push_back(i);
    }
    return rows;
}

} // namespace

DescriptorIndex::DescriptorIndex(const std::vector<TargetRecord>& targets, size_t maxRows,
                                 const SearchTables* stored)
    : targets_(targets), rowLimit_(maxRows) {
    size_t total = 0;
    for (const auto& t : targets)
        total += size_t(t.descriptors.rows);
    // Search time follows the row count: a large dataset keeps a share of each target's rows.
    const double keep = total > maxRows ? double(maxRows) / double(total) : 1.0;
    partial_ = keep < 1;
    if (partial_ && stored && fits(*stored, keep)) {
        take(*stored);
        return;
    }
    for (size_t t = 0; t < targets.size(); ++t)
        for (const int r : keptRows(targets[t], int(std::ceil(targets[t].descriptors.rows * keep)))) {
            targetOfRow_.push_back(int(t));
            keypointOfRow_.push_back(r);
        }
    if (targetOfRow_.empty()) return;
    all_ = gatherRows();
    if (partial_) {
        hashed_ = std::make_unique<HashIndex>(all_, kFirstStageTables, kFirstStageKeyBits, kFirstStageSeed);
        return;
    }
    // The hash functions are drawn from the calling thread's OpenCV generator, whose state depends
    // on whatever ran on that thread before: a fixed seed for the build makes a dataset match the
    // same way in every run and every process, and the caller's sequence goes on afterwards.
    const bool large = targetOfRow_.size() > kLargeIndexRows;
    cv::RNG& rng = cv::theRNG();
    const uint64 callerState = rng.state;
    rng.state = 7;
    index_ = std::make_unique<cv::flann::Index>(
        all_, cv::flann::LshIndexParams(large ? 12 : 16, large ? 24 : 20, 0), cvflann::FLANN_DIST_HAMMING);
    rng.state = callerState;
}

bool DescriptorIndex::fits(const SearchTables& stored, double keep) const {
    size_t rows = 0;
    for (const auto& t : targets_)
        rows += size_t(std::ceil(t.descriptors.rows * keep));
    return stored.scheme == kSearchScheme && stored.rowLimit == rowLimit_ && stored.rows() == rows &&
           rows > 0 && stored.tables() == kFirstStageTables && stored.keyBits == kFirstStageKeyBits &&
           stored.seed == kFirstStageSeed;
}

void DescriptorIndex::take(const SearchTables& stored) {
    // The store's reader has checked that every row names a feature of these targets.
    const int* target = stored.rowTarget.ptr<int>();
    const int* keypoint = stored.rowKeypoint.ptr<int>();
    targetOfRow_.assign(target, target + stored.rows());
    keypointOfRow_.assign(keypoint, keypoint + stored.rows());
    all_ = gatherRows();
    hashed_ = std::make_unique<HashIndex>(all_, stored.keyBits, stored.seed, stored.keys, stored.order);
    fromStore_ = true;
}

// The indexed rows' descriptors in one matrix, and their places on their prints.
cv::Mat DescriptorIndex::gatherRows() {
    cv::Mat all(int(targetOfRow_.size()), kDescriptorBytes, CV_8U);
    placeOfRow_.resize(targetOfRow_.size());
    for (size_t i = 0; i < targetOfRow_.size(); ++i) {
        const TargetRecord& t = targets_[size_t(targetOfRow_[i])];
        CV_Assert(t.descriptors.type() == CV_8U && t.descriptors.cols == kDescriptorBytes);
        std::memcpy(all.ptr(int(i)), t.descriptors.ptr(keypointOfRow_[i]), kDescriptorBytes);
        placeOfRow_[i] = t.keypoints[size_t(keypointOfRow_[i])].pt;
    }
    return all;
}

std::optional<SearchTables> DescriptorIndex::tables() const {
    if (!hashed_) return std::nullopt;
    SearchTables t;
    t.scheme = kSearchScheme;
    t.rowLimit = rowLimit_;
    t.keyBits = hashed_->keyBits();
    t.seed = hashed_->seed();
    t.rowTarget = cv::Mat(targetOfRow_, true);
    t.rowKeypoint = cv::Mat(keypointOfRow_, true);
    t.keys = hashed_->keys();
    t.order = hashed_->order();
    return t;
}

std::vector<FeatureMatch> DescriptorIndex::match(const cv::Mat& queryDescriptors, float ratio,
                                                 int maxDistance) const {
    std::vector<FeatureMatch> found = matchIndexed(queryDescriptors, ratio, maxDistance);
    if (!partial_) return found;
    std::vector<int> votes(targets_.size(), 0);
    for (const auto& m : found)
        ++votes[size_t(m.target)];
    std::vector<int> order;
    for (size_t t = 0; t < votes.size(); ++t)
        if (votes[t] >= kMinVotes) order.push_back(int(t));
    const size_t verified = std::min(order.size(), kVerifiedTargets);
    std::partial_sort(order.begin(), order.begin() + std::ptrdiff_t(verified), order.end(),
                      [&](int a, int b) { return votes[size_t(a)] > votes[size_t(b)]; });
    order.resize(verified);
    if (order.size() > 1 && votes[size_t(order[1])] < kRunnerUpShare * votes[size_t(order[0])])
        order.resize(1);
    // The verified targets' first-stage matches give way to their full ones.
    std::erase_if(found, [&](const FeatureMatch& m) {
        return std::find(order.begin(), order.end(), m.target) != order.end();
    });
    for (const int t : order) {
        const auto full = matchTarget(queryDescriptors, targets_[size_t(t)], t, ratio, maxDistance);
        found.insert(found.end(), full.begin(), full.end());
    }
    return found;
}

std::vector<Nearest> DescriptorIndex::search(const cv::Mat& queryDescriptors) const {
    if (hashed_) return hashed_->search(queryDescriptors);
    cv::Mat indices, distances;
    // OpenCV's index refuses to look for more neighbours than it holds rows (a dataset file with a
    // print of a few features).
    const int rows = int(targetOfRow_.size());
    index_->knnSearch(queryDescriptors, indices, distances, std::min(Nearest::kCount, rows),
                      cv::flann::SearchParams());
    if (distances.type() != CV_32S) distances.convertTo(distances, CV_32S);
    std::vector<Nearest> out(size_t(indices.rows));
    for (int q = 0; q < indices.rows; ++q)
        for (int k = 0; k < indices.cols; ++k) {
            const int row = indices.at<int>(q, k);
            if (row < 0 || row >= rows) break;
            out[size_t(q)].row[size_t(k)] = row;
            out[size_t(q)].distance[size_t(k)] = distances.at<int>(q, k);
        }
    return out;
}

std::vector<FeatureMatch> DescriptorIndex::matchIndexed(const cv::Mat& queryDescriptors, float ratio,
                                                        int maxDistance) const {
    std::vector<FeatureMatch> out;
    if ((!index_ && !hashed_) || queryDescriptors.empty()) return out;
    const std::vector<Nearest> nearest = search(queryDescriptors);
    // A rival is a neighbour that is not a copy of the same spot of the same print: the dataset
    // holds each spot as seen at several sizes and slants, and two copies of one spot must not
    // cancel each other out.
    const auto sameSpot = [&](int a, int b) {
        return targetOfRow_[size_t(a)] == targetOfRow_[size_t(b)] &&
               cv::norm(placeOfRow_[size_t(a)] - placeOfRow_[size_t(b)]) < kSameSpotPx;
    };
    for (size_t q = 0; q < nearest.size(); ++q) {
        const int best = distinctNearest(nearest[q], ratio, maxDistance, sameSpot);
        if (best >= 0)
            out.push_back(
                {targetOfRow_[size_t(best)], keypointOfRow_[size_t(best)], int(q), nearest[q].distance[0]});
    }
    return out;
}

} // namespace engine::tracking
