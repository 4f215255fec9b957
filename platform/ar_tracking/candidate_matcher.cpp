/*
 * Compares each descriptor of a frame with the features of one target and keeps the distinct
 * matches. The target's rows are filtered first, then a scan collects the nearest features per
 * query, and distinctNearest accepts or drops the best. The scan numbers features by their place
 * in the filtered list, so results must go back through the list of kept rows.
 */
#include "platform/ar_tracking/candidate_matcher.h"

#include "platform/ar_tracking/feature_ranking.h"
#include "platform/ar_tracking/hamming.h"

namespace engine::tracking {
namespace {

// The exhaustive comparison, the costly part (see hamming.h).
[[gnu::always_inline]] inline void scan(const std::vector<Descriptor>& queries,
                                        const std::vector<Descriptor>& features, std::vector<Nearest>& out) {
    out.assign(queries.size(), Nearest());
    for (size_t q = 0; q < queries.size(); ++q)
        for (size_t i = 0; i < features.size(); ++i)
            out[q].offer(hamming(queries[q], features[i]), int(i));
}

#if VESTRO_POPCOUNT_DISPATCH
// Inlining scan here lets its body be compiled with the popcnt instruction; a processor lacking it
// must not get here, so nearestOfEach asks first.
[[gnu::target("popcnt")]] void scanWithPopcount(const std::vector<Descriptor>& queries,
                                                const std::vector<Descriptor>& features,
                                                std::vector<Nearest>& out) {
    scan(queries, features, out);
}
#endif

void nearestOfEach(const std::vector<Descriptor>& queries, const std::vector<Descriptor>& features,
                   std::vector<Nearest>& out) {
#if VESTRO_POPCOUNT_DISPATCH
    if (hasPopcount()) return scanWithPopcount(queries, features, out);
#endif
    scan(queries, features, out);
}

} // namespace

std::vector<FeatureMatch> matchTarget(const cv::Mat& queryDescriptors, const TargetRecord& target,
                                      int targetIndex, float ratio, int maxDistance) {
    std::vector<FeatureMatch> out;
    // Descriptors of another width than 32 bytes give no matches rather than an error.
    if (queryDescriptors.empty() || queryDescriptors.cols != 32 || target.descriptors.cols != 32) return out;
    // Hit counts are used only when there is one per descriptor row; otherwise all rows take part.
    const bool measured = target.featureHits.size() == size_t(target.descriptors.rows);
    std::vector<int> rows;
    std::vector<Descriptor> features;
    for (int r = 0; r < target.descriptors.rows; ++r)
        if (!measured || target.featureHits[size_t(r)] >= kOftenFoundHits) {
            // Both lists grow together: rows[i] is the target's row of features[i].
            rows.push_back(r);
            features.push_back(wordsOf(target.descriptors.ptr<uint8_t>(r)));
        }
    const std::vector<Descriptor> queries = wordsOf(queryDescriptors);
    std::vector<Nearest> nearestOf;
    nearestOfEach(queries, features, nearestOf);
    const auto sameSpot = [&](int a, int b) {
        return cv::norm(target.keypoints[size_t(rows[size_t(a)])].pt -
                        target.keypoints[size_t(rows[size_t(b)])].pt) < kSameSpotPx;
    };
    for (int q = 0; q < queryDescriptors.rows; ++q) {
        // With a ratio of 0.8 and distances 30, 32 and 50, where the second is a copy of the
        // best's spot, 30 < 0.8 * 50 keeps the match.
        const int best = distinctNearest(nearestOf[size_t(q)], ratio, maxDistance, sameSpot);
        if (best >= 0) out.push_back({targetIndex, rows[size_t(best)], q, nearestOf[size_t(q)].distance[0]});
    }
    return out;
}

} // namespace engine::tracking
