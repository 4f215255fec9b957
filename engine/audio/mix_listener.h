#pragma once
// The listener of the mix: what every voice is heard by. It belongs to its AudioEngine; the
// AudioListener component (audio_listener.h) switches it.

#include <glm/vec3.hpp>

namespace engine {

class AudioEngine;

class MixListener {
  public:
    /// A disabled listener hears nothing: the mix is silent while sources go on playing.
    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    /// The global volume, 0...1 (values outside are clamped).
    void setVolume(float volume);
    float volume() const { return volume_; }

    /// Pauses every source at once: the mix is silent and no source advances until unpaused.
    void setPaused(bool paused) { paused_ = paused; }
    bool isPaused() const { return paused_; }

    /// Where the listener is and which way it faces, for spatial sources.
    void setPose(glm::vec3 position, glm::vec3 forward, glm::vec3 up);

  private:
    friend class AudioEngine;
    explicit MixListener(AudioEngine& engine) : engine_(engine) {}

    AudioEngine& engine_;
    bool enabled_ = true;
    float volume_ = 1.0f;
    bool paused_ = false;
    glm::vec3 position_{0.0f};
    glm::vec3 forward_{0.0f, 0.0f, -1.0f};
    glm::vec3 up_{0.0f, 1.0f, 0.0f};
};

} // namespace engine
