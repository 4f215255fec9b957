#pragma once
// Plays the engine's mix aloud on the system's sound device through SDL2, for the desktop player.
// Headless machines have no device; open() then says why and the engine goes on without an output.

#include <memory>
#include <string>

namespace engine {

class AudioEngine;
class Runtime;

class SdlAudioOutput {
  public:
    /// Opens the default playback device in the engine's format and attaches it as the engine's
    /// output; null, with one log line naming the reason, when no device opens.
    /// Warning: the engine must outlive the output.
    static std::unique_ptr<SdlAudioOutput> open(AudioEngine& engine);
    /// Detaches from the engine and closes the device.
    ~SdlAudioOutput();
    SdlAudioOutput(const SdlAudioOutput&) = delete;
    SdlAudioOutput& operator=(const SdlAudioOutput&) = delete;

    /// Seconds of sound handed to the device and not played yet.
    double queuedSeconds() const;
    /// The name of the SDL audio driver in use (e.g. "pulseaudio", "alsa", "dummy").
    const std::string& driver() const { return driver_; }

  private:
    SdlAudioOutput(AudioEngine& engine, unsigned device, int bytesPerSecond, std::string driver);

    AudioEngine& engine_;
    unsigned device_;
    int bytesPerSecond_;
    std::string driver_;
};

/// Plays the runtime's mix aloud for as long as the runtime lives (installs the audio system if
/// needed); the output closes at the runtime's teardown, before the engine goes. Null, with one log
/// line, when no device opens.
SdlAudioOutput* installSdlAudioOutput(Runtime& rt);

} // namespace engine
