#include "platform/ar_tracking/local_contrast.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine::tracking {

cv::Mat localContrast(const cv::Mat& gray) {
    CV_Assert(gray.type() == CV_8UC1);
    // The neighbourhood sums in two filter passes, then one pass per pixel: a detection re-aligns
    // each print several times, and a chain of whole-picture float operations took twice as long.
    // The rounding is that of the chain (sums scaled in double, the last step fused), so the
    // result is the same to the bit: followers downstream are sensitive to a single grey level.
    const cv::Size box(9, 9);
    const double cells = box.area();
    cv::Mat sum, squares;
    cv::boxFilter(gray, sum, CV_32F, box, cv::Point(-1, -1), false, cv::BORDER_REPLICATE);
    cv::sqrBoxFilter(gray, squares, CV_32F, box, cv::Point(-1, -1), false, cv::BORDER_REPLICATE);
    cv::Mat out(gray.size(), CV_8U);
    for (int y = 0; y < gray.rows; ++y) {
        const uint8_t* p = gray.ptr<uint8_t>(y);
        const float* s = sum.ptr<float>(y);
        const float* q = squares.ptr<float>(y);
        uint8_t* o = out.ptr<uint8_t>(y);
        for (int x = 0; x < gray.cols; ++x) {
            const float mean = float(s[x] * (1.0 / cells));
            const float square = float(q[x] * (1.0 / cells));
            const float spread = std::sqrt(std::max(square - mean * mean, 0.f)) + 4.f;
            const float n = (float(p[x]) - mean) / spread;
            o[x] = cv::saturate_cast<uint8_t>(float(double(n) * 40.0 + 128.0));
        }
    }
    return out;
}

} // namespace engine::tracking
