#include "platform/ar_tracking/local_contrast.h"

#include <opencv2/imgproc.hpp>

namespace engine::tracking {

cv::Mat localContrast(const cv::Mat& gray) {
    cv::Mat f, mean, sq;
    gray.convertTo(f, CV_32F);
    const cv::Size box(9, 9);
    cv::boxFilter(f, mean, CV_32F, box, cv::Point(-1, -1), true, cv::BORDER_REPLICATE);
    cv::boxFilter(f.mul(f), sq, CV_32F, box, cv::Point(-1, -1), true, cv::BORDER_REPLICATE);
    cv::Mat var = sq - mean.mul(mean);
    cv::max(var, 0, var);
    cv::Mat spread;
    cv::sqrt(var, spread);
    spread += 4.0;
    cv::Mat n = (f - mean) / spread;
    cv::Mat out;
    n.convertTo(out, CV_8U, 40, 128);
    return out;
}

} // namespace engine::tracking
