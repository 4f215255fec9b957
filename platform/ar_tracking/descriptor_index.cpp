#include "platform/ar_tracking/descriptor_index.h"

#include <cstdio>
#include <cstdlib>

namespace engine::tracking {

DescriptorIndex::DescriptorIndex(const std::vector<TargetRecord>& targets, size_t maxRows) {
    size_t total = 0;
    for (const auto& t : targets)
        total += size_t(t.descriptors.rows);
    // A large dataset keeps an even subset of each target's rows (they are stored view by view and
    // level by level, so every view and size stays represented); search time follows the row count.
    const size_t stride = total > maxRows ? (total + maxRows - 1) / maxRows : 1;
    std::vector<cv::Mat> blocks;
    for (size_t t = 0; t < targets.size(); ++t) {
        const cv::Mat& d = targets[t].descriptors;
        for (int r = 0; r < d.rows; r += int(stride)) {
            blocks.push_back(d.row(r));
            targetOfRow_.push_back(int(t));
            keypointOfRow_.push_back(r);
        }
    }
    if (blocks.empty()) return;
    cv::vconcat(blocks, all_);
    // 16 tables of 20-bit keys without multi-probing: on 100 targets (480,000 rows) a search took a
    // tenth of the time of a probing index and kept nearly all of the matches at one target.
    // The hash functions are drawn with rand(): a fixed seed makes a dataset match the same way in
    // every run and every process.
    std::srand(7);
    int tables = 16, key = 20, probe = 0;
    if (const char* e = std::getenv("VESTRO_LSH")) std::sscanf(e, "%d,%d,%d", &tables, &key, &probe);
    index_ = std::make_unique<cv::flann::Index>(all_, cv::flann::LshIndexParams(tables, key, probe),
                                                cvflann::FLANN_DIST_HAMMING);
}

std::vector<FeatureMatch> DescriptorIndex::match(const cv::Mat& queryDescriptors, float ratio,
                                                 int maxDistance) const {
    std::vector<FeatureMatch> out;
    if (!index_ || queryDescriptors.empty()) return out;
    cv::Mat indices, distances;
    index_->knnSearch(queryDescriptors, indices, distances, 2, cv::flann::SearchParams());
    if (distances.type() != CV_32S) distances.convertTo(distances, CV_32S);
    for (int q = 0; q < indices.rows; ++q) {
        const int best = indices.at<int>(q, 0);
        if (best < 0 || best >= int(targetOfRow_.size())) continue;
        const int d1 = distances.at<int>(q, 0);
        if (d1 > maxDistance) continue;
        const int second = indices.at<int>(q, 1);
        // Without a second candidate the hash buckets held nothing else alike: the match is distinct.
        if (second >= 0 && second < int(targetOfRow_.size()) && d1 >= ratio * distances.at<int>(q, 1))
            continue;
        out.push_back({targetOfRow_[size_t(best)], keypointOfRow_[size_t(best)], q, d1});
    }
    return out;
}

} // namespace engine::tracking
