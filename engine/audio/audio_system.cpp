/*
 * Finds or creates the runtime's AudioSystem, advances its engine each late frame, and shares
 * loaded clips. Outside a frame a new system is added to the runtime at once. Inside a frame it is
 * parked in a PendingAudio service, usable immediately, and a task moves it into the runtime at
 * the end of the frame. Lookups therefore check the subsystem first, then the pending one, and
 * create only when both are missing.
 */
#include "engine/audio/audio_system.h"

#include "engine/core/runtime.h"

#include <nlohmann/json.hpp>

#include <filesystem>

namespace engine {

namespace {

void registerClipLoader(Runtime& rt, AudioSystem& system) {
    AudioSystem* audio = &system;
    rt.registerAssetLoader(typeid(AudioClip),
                           [audio](const Json& description, const std::string& baseFolder,
                                   std::string& error) -> std::shared_ptr<void> {
                               if (!description.is_string()) {
                                   error = "an audio clip is a file path, got " + description.dump();
                                   return nullptr;
                               }
                               const std::string path =
                                   Runtime::assetPath(baseFolder, description.get<std::string>());
                               try {
                                   // The loader's result type is shared_ptr<void>, which cannot
                                   // take a pointer to const.
                                   return std::const_pointer_cast<AudioClip>(audio->loadClip(path));
                               } catch (const AudioError& e) {
                                   error = e.what();
                                   return nullptr;
                               }
                           });
}

// An audio system made during a frame, waiting to be added to the runtime between two passes.
struct PendingAudio {
    std::unique_ptr<AudioSystem> system;
};

Task joinAtEndOfFrame(Runtime* rt, std::shared_ptr<PendingAudio> pending) {
    co_await endOfFrame();
    // Empty if installAudio() took the system over first. Moving the unique_ptr leaves the object
    // where it is, so references handed out by of() and the pointer captured by the clip loader
    // stay valid.
    if (pending->system) rt->addSubsystem(std::move(pending->system));
    rt->setService<PendingAudio>(nullptr);
}

} // namespace

AudioSystem::AudioSystem(AudioEngineOptions options) : engine_(std::make_shared<AudioEngine>(options)) {
    // No listener component exists yet, and a scene without one is silent.
    engine_->listener().setEnabled(false);
}

AudioSystem& AudioSystem::of(Runtime& rt) {
    if (auto* audio = rt.subsystem<AudioSystem>()) return *audio;
    if (auto* pending = rt.service<PendingAudio>(); pending && pending->system) return *pending->system;
    if (!rt.inFrame()) return installAudio(rt);
    // The runtime may be walking its subsystems right now (a physics callback, an animation
    // event): adding one would pull the list from under it.
    auto pending = std::make_shared<PendingAudio>();
    pending->system = std::make_unique<AudioSystem>();
    AudioSystem& audio = *pending->system;
    rt.setService<PendingAudio>(pending);
    registerClipLoader(rt, audio);
    rt.tasks().start(joinAtEndOfFrame(&rt, pending), nullptr, "audio system");
    return audio;
}

AudioClipPtr AudioSystem::loadClip(const std::string& path) {
    std::error_code ec;
    std::string key = std::filesystem::weakly_canonical(path, ec).string();
    if (ec) key = path;
    // The cache holds weak references, so it keeps no clip alive: once the last user lets go,
    // lock() fails and the file is read again.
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
    // With two listeners active, disabling one leaves 1 and the mix stays audible; disabling the
    // other gives 0 and mutes it.
    engine_->listener().setEnabled(activeListeners_ > 0);
}

AudioSystem& installAudio(Runtime& rt, AudioEngineOptions options) {
    AudioSystem* audio = rt.subsystem<AudioSystem>();
    auto* pending = rt.service<PendingAudio>();
    // The options take effect only when a system is created below; an existing or pending one
    // keeps its own.
    if (!audio && pending && pending->system) {
        if (rt.inFrame()) return *pending->system;
        audio = static_cast<AudioSystem*>(&rt.addSubsystem(std::move(pending->system)));
    }
    if (!audio) audio = static_cast<AudioSystem*>(&rt.addSubsystem(std::make_unique<AudioSystem>(options)));
    registerClipLoader(rt, *audio);
    return *audio;
}

} // namespace engine
