/*
 * Gives a listener component access to the runtime's shared engine and tells the audio system when
 * it starts or stops counting as active. The engine is looked up on first use and then kept.
 */
#include "engine/audio/audio_listener.h"

#include "engine/audio/audio_system.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"

namespace engine {

namespace {
AudioSystem& systemOf(const Component& c) {
    Runtime* rt = c.object().runtime();
    return AudioSystem::of(rt ? *rt : Runtime::current());
}
} // namespace

AudioEngine& AudioListener::engine() {
    if (!engine_) engine_ = systemOf(*this).sharedEngine();
    return *engine_;
}

int AudioListener::addTap(AudioTap tap) {
    return engine().addTap(std::move(tap));
}

void AudioListener::removeTap(int id) {
    // No engine_ yet means addTap() has not run.
    if (engine_) engine_->removeTap(id);
}

int AudioListener::sampleRate() {
    return engine().sampleRate();
}

SpeakerMode AudioListener::speakerMode() {
    return engine().speakerMode();
}

void AudioListener::onEnable() {
    // counted_ pairs each +1 with one -1, however often these calls repeat.
    if (counted_) return;
    counted_ = true;
    systemOf(*this).listenerChanged(+1);
}

void AudioListener::onDisable() {
    if (!counted_) return;
    counted_ = false;
    systemOf(*this).listenerChanged(-1);
}

} // namespace engine
