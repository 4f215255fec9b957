/*
 * Setters store their values before calling the engine's applyListener(), so it runs with the new
 * state in place; a NaN volume becomes 0, as std::clamp would pass it on.
 */
#include "engine/audio/mix_listener.h"

#include "engine/audio/audio_engine.h"

#include <algorithm>
#include <cmath>

namespace engine {

void MixListener::setEnabled(bool enabled) {
    enabled_ = enabled;
    engine_.applyListener();
}

void MixListener::setVolume(float volume) {
    volume_ = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
    engine_.applyListener();
}

void MixListener::setPose(glm::vec3 position, glm::vec3 forward, glm::vec3 up) {
    position_ = position;
    forward_ = forward;
    up_ = up;
    engine_.applyListener();
}

} // namespace engine
