#include "engine/audio/sdl_audio_output.h"

#include "engine/audio/audio_engine.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

#include <SDL.h>

namespace engine {

namespace {

// More than this waiting in the device means the frame loop ran ahead of the sound card (a stall on
// the device side); dropping the backlog keeps sound in step with the picture.
constexpr double maxLatencySeconds = 0.25;

} // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::open(AudioEngine& engine) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::write(std::string("audio: no sound output (SDL audio: ") + SDL_GetError() + ")");
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = engine.sampleRate();
    wanted.format = AUDIO_F32SYS;
    wanted.channels = static_cast<Uint8>(engine.channels());
    wanted.samples = 1024;
    SDL_AudioSpec got{};
    // No change of format allowed: SDL converts for the device, the mix stays what the engine renders.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &got, 0);
    if (device == 0) {
        Log::write(std::string("audio: no sound output (SDL audio: ") + SDL_GetError() + ")");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    const int bytesPerSecond = engine.sampleRate() * engine.channels() * static_cast<int>(sizeof(float));
    std::unique_ptr<SdlAudioOutput> output(
        new SdlAudioOutput(engine, device, bytesPerSecond, driver ? driver : "unknown"));
    SDL_PauseAudioDevice(device, 0);
    return output;
}

SdlAudioOutput::SdlAudioOutput(AudioEngine& engine, unsigned device, int bytesPerSecond, std::string driver)
    : engine_(engine), device_(device), bytesPerSecond_(bytesPerSecond), driver_(std::move(driver)) {
    engine_.setOutput([this](const AudioBlock& block) {
        if (queuedSeconds() > maxLatencySeconds) SDL_ClearQueuedAudio(device_);
        SDL_QueueAudio(device_, block.samples.data(), static_cast<Uint32>(block.samples.size_bytes()));
    });
}

SdlAudioOutput::~SdlAudioOutput() {
    engine_.setOutput({});
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

double SdlAudioOutput::queuedSeconds() const {
    return static_cast<double>(SDL_GetQueuedAudioSize(device_)) / bytesPerSecond_;
}

SdlAudioOutput* installSdlAudioOutput(Runtime& rt) {
    std::shared_ptr<AudioEngine> engine = AudioSystem::of(rt).sharedEngine();
    std::shared_ptr<SdlAudioOutput> output = SdlAudioOutput::open(*engine);
    if (!output) return nullptr;
    // The lambda holds the engine too, so the output can never outlive what it listens to.
    rt.onTeardown([output, engine]() mutable {
        output.reset();
        engine.reset();
    });
    return output.get();
}

} // namespace engine
