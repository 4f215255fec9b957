/*
 * Emits particles in a cone along the transform's forward axis and moves them under gravity until
 * their lifetime is over. Each frame simulate ages the living ones first, then emits what the time
 * step owes, cycle by cycle. emitting_ says new particles are still being made, playing_ that
 * there is something left to simulate, so stop lets the living ones finish.
 */
#include "engine/particles/particle_system.h"

#include "engine/core/runtime.h"
#include "engine/core/transform.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float pi = 3.14159265358979f;
constexpr float earthGravity = 9.81f;

/// Two unit vectors at right angles to `axis` (and to each other).
void basisAround(glm::vec3 axis, glm::vec3& a, glm::vec3& b) {
    // A helper nearly parallel to the axis would give a cross product near zero, which cannot be
    // normalised.
    const glm::vec3 helper = std::abs(axis.y) < 0.99f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    a = glm::normalize(glm::cross(axis, helper));
    b = glm::cross(axis, a);
}
} // namespace

void ParticleSystem::play() {
    if (playing_ && emitting_) return;
    // A looping system stopped with particles still alive resumes mid-cycle; otherwise the cycle
    // and its burst start again.
    if (!playing_ || !looping) startCycle();
    playing_ = true;
    emitting_ = true;
}

void ParticleSystem::stop() {
    emitting_ = false;
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::clear() {
    particles_.clear();
    if (!emitting_) playing_ = false;
}

void ParticleSystem::restart() {
    particles_.clear();
    // Seeded before startCycle, whose burst already draws random numbers.
    random_.seed(randomSeed);
    emitted_ = 0;
    playing_ = true;
    emitting_ = true;
    startCycle();
}

void ParticleSystem::startCycle() {
    time_ = 0;
    owed_ = 0;
    emit(burst);
}

void ParticleSystem::simulate(float dt) {
    if (!playing_ || !(dt > 0)) return;
    const glm::vec3 pull(0.0f, -earthGravity * gravity * dt, 0.0f);
    for (Particle& p : particles_) {
        p.age += dt;
        p.velocity += pull;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    double remaining = dt;
    while (emitting_ && remaining > 0) {
        const double left = std::max(0.0, static_cast<double>(duration) - time_);
        const double step = std::min(remaining, left);
        // Fractions carry over: at 10 per second a 0.25 s step owes 2.5, emits 2 and keeps 0.5 for
        // the next.
        owed_ += static_cast<double>(emissionRate) * step;
        // A tolerance, so that frame times that are not exact in binary still add up to whole particles.
        const auto whole = static_cast<int>(std::floor(owed_ + 1e-4));
        owed_ = std::max(0.0, owed_ - whole);
        emit(whole);
        time_ += step;
        remaining -= step;
        if (time_ + 1e-6 < duration) break;
        // A duration of 0 makes step 0, so looping on would never use up remaining.
        if (!looping || duration <= 0) {
            emitting_ = false;
            break;
        }
        startCycle();
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::emit(int count) {
    // With 95 alive and a maximum of 100, a count of 10 gives 5; the other 5 are not made up
    // later.
    count = std::min(count, maxParticles - static_cast<int>(particles_.size()));
    if (count <= 0) return;
    const Transform& t = transform();
    const glm::vec3 origin = t.position();
    const glm::vec3 axis = glm::normalize(t.forward());
    glm::vec3 side, up;
    basisAround(axis, side, up);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // Uniform over the spherical cap of the cone.
    const float minCos = std::cos(std::clamp(coneAngle, 0.0f, 180.0f) * pi / 180.0f);
    for (int i = 0; i < count; ++i) {
        // The cosine, not the angle, is drawn evenly, as equal steps of it cover equal areas of
        // the sphere: at 60 degrees minCos is 0.5, and a draw of 0.5 gives 0.75, about 41 degrees
        // off the axis.
        const float cosTheta = 1.0f - unit(random_) * (1.0f - minCos);
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = 2.0f * pi * unit(random_);
        const glm::vec3 dir = axis * cosTheta + (side * std::cos(phi) + up * std::sin(phi)) * sinTheta;
        Particle p;
        p.position = origin;
        p.velocity = dir * startSpeed;
        p.lifetime = startLifetime;
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
    emitted_ += count;
}

void ParticleSystem::onEnable() {
    if (playOnAwake) restart();
}

void ParticleSystem::onDisable() {
    particles_.clear();
    playing_ = false;
    emitting_ = false;
}

void ParticleSystem::onFrame() {
    simulate(runtime().clock().deltaTime());
}

} // namespace engine
