/*
 * Binds scene-file names to AudioSource's fields and operations, and registers AudioListener with
 * none. The fields are private members reached through friendship and written directly, so the
 * setters are bypassed; play() hands the values to the voice later.
 */
#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/type_registry.h"

namespace engine {

void registerAudioTypes(TypeRegistry& r) {
    r.type<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip_)
        .field("playOnAwake", &AudioSource::playOnAwake_)
        .field("loop", &AudioSource::loop_)
        .field("mute", &AudioSource::mute_)
        .field("volume", &AudioSource::volume_)
        .field("pitch", &AudioSource::pitch_)
        .operation("play", &AudioSource::play)
        .operation("stop", &AudioSource::stop)
        .operation("pause", &AudioSource::pause)
        .operation("unPause", &AudioSource::unPause);
    r.type<AudioListener>("AudioListener");
}

} // namespace engine
