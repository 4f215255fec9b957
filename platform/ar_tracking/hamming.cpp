/*
 * Copies descriptor matrices into word arrays and tells callers whether the processor can count
 * bits in one instruction.
 */
#include "platform/ar_tracking/hamming.h"

namespace engine::tracking {

std::vector<Descriptor> wordsOf(const cv::Mat& descriptors) {
    std::vector<Descriptor> out;
    if (descriptors.empty()) return out;
    CV_Assert(descriptors.type() == CV_8U && descriptors.cols == int(sizeof(Descriptor)));
    out.reserve(size_t(descriptors.rows));
    for (int r = 0; r < descriptors.rows; ++r)
        out.push_back(wordsOf(descriptors.ptr<uint8_t>(r)));
    return out;
}

bool hasPopcount() {
#if VESTRO_POPCOUNT_DISPATCH
    // Asked once and kept; C++ makes the initialisation of a local static thread-safe.
    static const bool has = __builtin_cpu_supports("popcnt");
    return has;
#else
    return true;
#endif
}

} // namespace engine::tracking
