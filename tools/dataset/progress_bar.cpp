/*
 * Redraws one terminal line by returning the cursor to its start, until finish moves on to the
 * next line.
 */
#include "tools/dataset/progress_bar.h"

#include <algorithm>

namespace vestro_dataset {

void ProgressBar::show(int done, const std::string& label) {
    constexpr int width = 30;
    // The count is clamped to the total, and 10 of 20 fills 15 of 30 cells. A total of zero shows
    // a full bar instead of dividing by zero.
    const int filled = total_ > 0 ? width * std::clamp(done, 0, total_) / total_ : width;
    std::string bar(size_t(filled), '#');
    bar.resize(width, '.');
    // The label is padded and cut to 40 characters, so a short one wipes out a longer one before
    // it.
    std::fprintf(out_, "\r[%s] %d/%d %-40.40s", bar.c_str(), done, total_, label.c_str());
    std::fflush(out_);
}

void ProgressBar::finish() {
    std::fputc('\n', out_);
    std::fflush(out_);
}

} // namespace vestro_dataset
