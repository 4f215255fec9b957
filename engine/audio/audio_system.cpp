#include "engine/audio/audio_system.h"

#include "engine/core/runtime.h"

#include <filesystem>

namespace engine {

AudioSystem::AudioSystem(AudioEngineOptions options) : engine_(std::make_shared<AudioEngine>(options)) {
    // No listener component exists yet, and a scene without one is silent.
    engine_->listener().setEnabled(false);
}

AudioSystem& AudioSystem::of(Runtime& rt) {
    if (auto* audio = rt.subsystem<AudioSystem>()) return *audio;
    return installAudio(rt);
}

AudioClipPtr AudioSystem::loadClip(const std::string& path) {
    std::error_code ec;
    std::string key = std::filesystem::weakly_canonical(path, ec).string();
    if (ec) key = path;
    if (auto known = clips_[key].lock()) return known;
    AudioClipPtr clip = AudioClip::load(path);
    clips_[key] = clip;
    return clip;
}

void AudioSystem::lateFrame(Runtime& rt) {
    engine_->update(rt.clock().unscaledDeltaTime());
}

void AudioSystem::listenerChanged(int delta) {
    activeListeners_ += delta;
    engine_->listener().setEnabled(activeListeners_ > 0);
}

AudioSystem& installAudio(Runtime& rt, AudioEngineOptions options) {
    AudioSystem* audio = rt.subsystem<AudioSystem>();
    if (!audio) audio = static_cast<AudioSystem*>(&rt.addSubsystem(std::make_unique<AudioSystem>(options)));
    rt.registerAssetLoader(typeid(AudioClip),
                           [audio](const Json& description, const std::string& baseFolder,
                                   std::string& error) -> std::shared_ptr<void> {
                               if (!description.is_string()) {
                                   error = "an audio clip is a file path, got " + description.dump();
                                   return nullptr;
                               }
                               std::filesystem::path path = description.get<std::string>();
                               if (path.is_relative() && !baseFolder.empty()) path = baseFolder / path;
                               try {
                                   return std::const_pointer_cast<AudioClip>(audio->loadClip(path.string()));
                               } catch (const AudioError& e) {
                                   error = e.what();
                                   return nullptr;
                               }
                           });
    return *audio;
}

} // namespace engine
