#include "platform/ar_tracking/descriptor_index.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine::tracking {
namespace {

constexpr size_t kLargeIndexRows = 50000;
// The hash bits of a small and of a large index are drawn from these seeds. Which bits a table
// keys on decides a few borderline matches: one seed finds a print another one misses, by chance.
// The large index keeps the seed its thousand-print figures were measured with. A small index of
// four prints (25,000 rows, 20-bit keys) on 1,500 hard views: 16 tables of seed 7 / 2 found 92.3 /
// 91.8 % with 1 / 2 false detections, 20 / 24 tables of seed 2 92.2 / 93.0 % with 3 / 0 (at 21.5 /
// 23.2 ms a frame); 20 tables is the most that every test scene of the tracker passes with.
constexpr uint64_t kSmallSeed = 2;
constexpr uint64_t kLargeSeed = 7;
constexpr int kSmallTables = 20;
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

DescriptorIndex::DescriptorIndex(const std::vector<TargetRecord>& targets, size_t maxRows)
    : targets_(targets) {
    size_t total = 0;
    for (const auto& t : targets)
        total += size_t(t.descriptors.rows);
    // Search time follows the row count: a large dataset keeps a share of each target's rows.
    const double keep = total > maxRows ? double(maxRows) / double(total) : 1.0;
    partial_ = keep < 1;
    for (size_t t = 0; t < targets.size(); ++t)
        for (const int r : keptRows(targets[t], int(std::ceil(targets[t].descriptors.rows * keep)))) {
            targetOfRow_.push_back(int(t));
            keypointOfRow_.push_back(r);
            placeOfRow_.push_back(targets[t].keypoints[size_t(r)].pt);
        }
    if (targetOfRow_.empty()) return;
    cv::Mat all(int(targetOfRow_.size()), kDescriptorBytes, CV_8U);
    for (size_t i = 0; i < targetOfRow_.size(); ++i) {
        const cv::Mat& d = targets[size_t(targetOfRow_[i])].descriptors;
        CV_Assert(d.type() == CV_8U && d.cols == kDescriptorBytes);
        std::memcpy(all.ptr(int(i)), d.ptr(keypointOfRow_[i]), kDescriptorBytes);
    }
    // Locality-sensitive hashing without multi-probing: on 100 targets a search took a tenth of the
    // time of a probing index and kept nearly all of the matches at one target. ORB bits are far
    // from independent, so buckets crowd as rows are added: a large index takes longer keys, which
    // keep the buckets small. On 100 targets (300,000 rows) 12 tables of 24 bits searched twice as
    // fast as 16 of 20 and still gave each print of a four-print frame 9-14 matches, enough to be
    // found; a small index takes shorter keys, which find more matches there.
    const bool large = targetOfRow_.size() > kLargeIndexRows;
    index_ = std::make_unique<HashIndex>(all, large ? 12 : kSmallTables, large ? 24 : 20,
                                         large ? kLargeSeed : kSmallSeed);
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

std::vector<FeatureMatch> DescriptorIndex::matchIndexed(const cv::Mat& queryDescriptors, float ratio,
                                                        int maxDistance) const {
    std::vector<FeatureMatch> out;
    if (!index_ || queryDescriptors.empty()) return out;
    const std::vector<Nearest> nearest = index_->search(queryDescriptors);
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
