#pragma once
// The audio subsystem: owns the runtime's AudioEngine and renders the frame's stretch of the mix
// once per frame, after onLateFrame, for the frame's unscaled duration (the global time scale never
// slows sound down). AudioSource and AudioListener components play through it.
//
//   engine::installAudio(rt);                       // the host, once, before scenes load
//   auto* audio = rt.subsystem<engine::AudioSystem>();
//   int tap = audio->addTap([](const engine::AudioBlock& b) { ... });   // the screen recorder
//
// The mix is heard only while at least one AudioListener component is active and enabled.

#include "engine/audio/audio_engine.h"
#include "engine/core/subsystem.h"

#include <map>
#include <memory>
#include <string>

namespace engine {

class Runtime;

class AudioSystem : public Subsystem {
  public:
    explicit AudioSystem(AudioEngineOptions options = {});

    /// The audio system of the runtime; installs one with default options if there is none yet.
    /// Asked for inside a frame (when the runtime may be walking its subsystems), the new system
    /// joins the frame at the end of it: sources play at once, the mix starts a frame later.
    static AudioSystem& of(Runtime& rt);

    AudioEngine& engine() { return *engine_; }
    /// Components keep the engine alive through this, so none outlives it whatever the teardown order.
    const std::shared_ptr<AudioEngine>& sharedEngine() const { return engine_; }

    /// The output's sample rate in Hz.
    int sampleRate() const { return engine_->sampleRate(); }
    /// The output's speaker mode; its number is the channel count.
    SpeakerMode speakerMode() const { return engine_->speakerMode(); }

    /// Receives every block of the mix as the listener hears it; returns the id for removeTap.
    int addTap(AudioTap tap) { return engine_->addTap(std::move(tap)); }
    void removeTap(int id) { engine_->removeTap(id); }

    /// Loads a clip file once per path; later calls share it while anyone holds it.
    /// Throws AudioError naming the file.
    AudioClipPtr loadClip(const std::string& path);

    void lateFrame(Runtime& rt) override;

  private:
    friend class AudioListener;
    /// Called by AudioListener components as they become active and enabled or stop being so.
    void listenerChanged(int delta);

    std::shared_ptr<AudioEngine> engine_;
    std::map<std::string, std::weak_ptr<const AudioClip>> clips_;
    int activeListeners_ = 0;
};

/// Adds the audio subsystem (if the runtime has none) and the loader of AudioClip assets (a path
/// relative to the scene's folder, or absolute). Returns the runtime's audio system.
AudioSystem& installAudio(Runtime& rt, AudioEngineOptions options = {});

class TypeRegistry;
/// Registers AudioSource and AudioListener for scene files.
void registerAudioTypes(TypeRegistry& r);

} // namespace engine
