/*
 * Keeps an image's fill amount within 0..1 on both write and read.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

namespace engine {

float Image::fillAmount() const {
    // NaN would pass through std::clamp, so it is handled first.
    if (std::isnan(fillAmount_)) return 0.0f;
    return std::clamp(fillAmount_, 0.0f, 1.0f);
}

void Image::setFillAmount(float amount) {
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

} // namespace engine
