/*
 * Binds the particle component's public members and methods to the names scene files use, so that
 * loaded content can set the fields and call the operations.
 */
#include "engine/core/type_registry.h"
#include "engine/particles/particle_system.h"

namespace engine {

void registerParticleTypes(TypeRegistry& r) {
    // Scene content refers to these strings, so a member can be renamed in C++ alone, but changing
    // a string stops existing scenes from matching it.
    r.type<ParticleSystem>("ParticleSystem")
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("looping", &ParticleSystem::looping)
        .field("duration", &ParticleSystem::duration)
        .field("emissionRate", &ParticleSystem::emissionRate)
        .field("burst", &ParticleSystem::burst)
        .field("maxParticles", &ParticleSystem::maxParticles)
        .field("startLifetime", &ParticleSystem::startLifetime)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("startColor", &ParticleSystem::startColor)
        .field("coneAngle", &ParticleSystem::coneAngle)
        .field("gravity", &ParticleSystem::gravity)
        .field("randomSeed", &ParticleSystem::randomSeed)
        .operation("play", &ParticleSystem::play)
        .operation("stop", &ParticleSystem::stop)
        .operation("clear", &ParticleSystem::clear)
        .operation("restart", &ParticleSystem::restart);
}

} // namespace engine
