/*
 * Turns encoded audio, from a path or from bytes in memory, into an immutable AudioClip of
 * interleaved floats. load() and fromMemory() differ only in how they open libsndfile; both hand
 * the open file to decode(), which reads it whole, closes it and passes the samples to
 * fromSamples(). That last step checks the data and builds the clip, so samples supplied directly
 * meet the same limits. Failures to open, decode or validate are thrown as AudioError.
 */
#include "engine/audio/audio_clip.h"

#include <sndfile.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

std::uint64_t nextClipId() {
    // Atomic, so clips made on different threads still get distinct ids; the first id is 1, as the
    // increment returns the old value.
    static std::atomic<std::uint64_t> counter{1};
    return counter++;
}

// libsndfile reads from memory through these callbacks.
struct MemoryReader {
    std::span<const std::uint8_t> bytes;
    sf_count_t position = 0;
};

sf_count_t memoryLength(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryReader*>(user)->bytes.size());
}

sf_count_t memorySeek(sf_count_t offset, int whence, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    const auto size = static_cast<sf_count_t>(r->bytes.size());
    sf_count_t target = offset;
    if (whence == SEEK_CUR) target += r->position;
    if (whence == SEEK_END) target += size;
    // Landing exactly on the end is allowed; a refused seek leaves the position as it was. With
    // 100 bytes and position 40, an offset of -50 from SEEK_CUR gives -10 and fails.
    if (target < 0 || target > size) return -1;
    r->position = target;
    return target;
}

sf_count_t memoryRead(void* out, sf_count_t count, void* user) {
    auto* r = static_cast<MemoryReader*>(user);
    const sf_count_t available = static_cast<sf_count_t>(r->bytes.size()) - r->position;
    // memorySeek keeps position within 0..size, so available is never negative and the clamp is
    // valid. At byte 90 of 100 a request for 64 copies 10, and the next one returns 0, the end of
    // the data.
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, available);
    if (n > 0) std::memcpy(out, r->bytes.data() + r->position, static_cast<size_t>(n));
    r->position += n;
    return n;
}

sf_count_t memoryWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t memoryTell(void* user) {
    return static_cast<MemoryReader*>(user)->position;
}

// Decodes an opened file and closes it; `what` names the clip in errors.
AudioClipPtr decode(SNDFILE* file, const SF_INFO& info, std::string name, const std::string& what) {
    // Closes the file on every way out, the throws included; the error text from sf_strerror(file)
    // is built before this runs.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{file};
    if (info.channels < 1 || info.channels > 2)
        throw AudioError(what + ": has " + std::to_string(info.channels) +
                         " channels; only mono and stereo clips are supported");
    if (info.samplerate <= 0 || info.frames <= 0) throw AudioError(what + ": contains no audio");
    std::vector<float> samples(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
    const sf_count_t read = sf_readf_float(file, samples.data(), info.frames);
    if (read <= 0) throw AudioError(what + ": cannot decode audio data: " + sf_strerror(file));
    // A file cut short keeps what could be decoded.
    samples.resize(static_cast<size_t>(read) * static_cast<size_t>(info.channels));
    return AudioClip::fromSamples(std::move(name), info.channels, info.samplerate, std::move(samples));
}

} // namespace

// Checks nothing: frames() divides by channels_ and length() by frequency_, so zeros must be
// refused beforehand, as fromSamples() does. It is public because std::make_shared must reach it.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples)
    : name_(std::move(name)), channels_(channels), frequency_(frequency), samples_(std::move(samples)),
      id_(nextClipId()) {}

AudioClipPtr AudioClip::load(const std::string& path) {
    const std::string what = "audio file '" + path + "'";
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) throw AudioError(what + ": " + sf_strerror(nullptr));
    return decode(file, info, std::filesystem::path(path).stem().string(), what);
}

AudioClipPtr AudioClip::fromMemory(std::string name, std::span<const std::uint8_t> bytes) {
    // Made before name is moved from, since decode() still needs it for errors.
    const std::string what = "audio clip '" + name + "'";
    MemoryReader reader{bytes};
    SF_VIRTUAL_IO io{memoryLength, memorySeek, memoryRead, memoryWrite, memoryTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (!file) throw AudioError(what + ": " + sf_strerror(nullptr));
    // decode() reads everything before returning, so `reader` outlives the file.
    return decode(file, info, std::move(name), what);
}

AudioClipPtr AudioClip::fromSamples(std::string name, int channels, int frequency,
                                    std::vector<float> samples) {
    const std::string what = "audio clip '" + name + "'";
    if (channels < 1 || channels > 2)
        throw AudioError(what + ": has " + std::to_string(channels) +
                         " channels; only mono and stereo clips are supported");
    if (frequency <= 0) throw AudioError(what + ": sample rate must be positive");
    if (samples.empty()) throw AudioError(what + ": contains no audio");
    if (samples.size() % static_cast<size_t>(channels) != 0)
        throw AudioError(what + ": sample count is not a whole number of frames");
    return std::make_shared<const AudioClip>(std::move(name), channels, frequency, std::move(samples));
}

} // namespace engine
