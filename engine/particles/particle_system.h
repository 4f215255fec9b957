#pragma once
// ParticleSystem: a small CPU particle effect. It emits particles at the object's position, moving
// along its forward axis within a cone, ages them with the frame's scaled time and drops them at
// the end of their lifetime. The renderer draws particles() as camera-facing quads.
//
// Scene-file fields: "playOnAwake", "looping", "duration", "emissionRate" (particles per second),
// "burst" (particles at the start of each cycle), "maxParticles", "startLifetime", "startSpeed",
// "startSize", "startColor", "coneAngle" (degrees), "gravity" (multiplier of -9.81 m/s² on y),
// "randomSeed". Operations: play, stop, clear, restart.
//
// Each activation of the object restarts the effect (when playOnAwake is set): hiding and showing
// the object is how content replays it. Hiding clears the particles.

#include "engine/core/component.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <random>
#include <vector>

namespace engine {

class TypeRegistry;

struct Particle {
    glm::vec3 position{0.0f}; ///< world space
    glm::vec3 velocity{0.0f}; ///< units per second
    float age = 0;            ///< seconds since it was emitted
    float lifetime = 1;       ///< seconds it lives
    float size = 1;
    glm::vec4 color{1.0f};
};

class ParticleSystem : public Component {
  public:
    /// Starts (or resumes) emitting; a finished non-looping system starts a new cycle.
    void play();
    /// Stops emitting; the particles alive play out.
    void stop();
    /// Removes every particle at once.
    void clear();
    /// Clears and plays from the start of a cycle.
    void restart();

    /// True while emitting or while particles are alive.
    bool isPlaying() const { return playing_ && (emitting_ || !particles_.empty()); }
    /// True while new particles are being emitted.
    bool isEmitting() const { return playing_ && emitting_; }
    /// Seconds into the current cycle.
    float time() const { return static_cast<float>(time_); }
    /// Particles emitted since the last play.
    std::int64_t emittedCount() const { return emitted_; }

    const std::vector<Particle>& particles() const { return particles_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }

    /// Advances the effect by dt seconds (the frame does this with the scaled frame time).
    void simulate(float dt);

    void onEnable() override;
    void onDisable() override;
    void onFrame() override;

    bool playOnAwake = true;
    bool looping = true;
    float duration = 5;      ///< seconds of one cycle
    float emissionRate = 10; ///< particles per second while emitting
    int burst = 0;           ///< particles emitted at once at the start of each cycle
    int maxParticles = 1000; ///< emission pauses while this many are alive
    float startLifetime = 5; ///< seconds
    float startSpeed = 5;    ///< units per second
    float startSize = 1;
    glm::vec4 startColor{1.0f};
    float coneAngle = 25; ///< degrees from the forward axis
    float gravity = 0;    ///< multiplier of the downward 9.81 m/s²
    std::uint32_t randomSeed = 1;

  private:
    void emit(int count);
    void startCycle();

    std::vector<Particle> particles_;
    std::mt19937 random_{1};
    bool playing_ = false;
    bool emitting_ = false;
    double time_ = 0;
    double owed_ = 0; // fraction of a particle carried to the next frame
    std::int64_t emitted_ = 0;
};

/// Registers ParticleSystem for scene files.
void registerParticleTypes(TypeRegistry& r);

} // namespace engine
