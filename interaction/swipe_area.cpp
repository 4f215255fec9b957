#include "interaction/swipe_area.h"

#include "platform/engine.h"

namespace interaction {

engine::Rect swipeArea() {
    const float w = static_cast<float>(engine::screenWidth());
    const float h = static_cast<float>(engine::screenHeight());
    return {0.2f * w, 0.25f * h, 0.6f * w, 0.6f * h};
}

} // namespace interaction
