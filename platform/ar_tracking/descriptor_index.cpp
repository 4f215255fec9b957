#include "platform/ar_tracking/descriptor_index.h"

namespace engine::tracking {

DescriptorIndex::DescriptorIndex(const std::vector<TargetRecord>& targets) {
    std::vector<cv::Mat> blocks;
    for (size_t t = 0; t < targets.size(); ++t) {
        const cv::Mat& d = targets[t].descriptors;
        if (d.empty()) continue;
        blocks.push_back(d);
        for (int r = 0; r < d.rows; ++r) {
            targetOfRow_.push_back(int(t));
            keypointOfRow_.push_back(r);
        }
    }
    if (blocks.empty()) return;
    cv::vconcat(blocks, all_);
    // 12 tables of 20-bit keys with one probe level: recall close to a brute-force search on ORB
    // while a query touches a few hundred candidates instead of every row.
    index_ = std::make_unique<cv::flann::Index>(all_, cv::flann::LshIndexParams(12, 20, 1),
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
