/*
 * Advances scaled and unscaled time once per frame, from the steady clock or a fixed step.
 */
#include "engine/core/clock.h"

#include <algorithm>

namespace engine {

double Clock::realtimeSinceStartup() const {
    if (fixedFrame_) return unscaledTime_;
    return std::chrono::duration<double>(SteadyClock::now() - start_).count();
}

void Clock::beginFrame() {
    if (fixedFrame_) {
        dt_ = *fixedFrame_;
    } else {
        auto now = SteadyClock::now();
        // The first wall-clock frame has no predecessor, so it lasts 0; a later 2-second stall
        // counts as 1/3 second.
        dt_ = frames_ == 0 ? 0.0f : std::chrono::duration<float>(now - last_).count();
        last_ = now;
    }
    dt_ = std::clamp(dt_, 0.0f, kMaxDeltaTime);
    if (frames_ > 0 || fixedFrame_) {
        time_ += static_cast<double>(dt_) * timeScale_;
        unscaledTime_ += dt_;
    }
    ++frames_;
}

} // namespace engine
