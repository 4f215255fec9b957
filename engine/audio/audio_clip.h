#pragma once
// A sound asset: decoded PCM kept in memory, ready to be played by any number of sources.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {

/// Thrown when audio data cannot be read; the message names the clip or file at fault.
class AudioError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class AudioClip;
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class AudioClip {
  public:
    /// Reads a WAV or Ogg Vorbis file (any format libsndfile reads); the name is the file name
    /// without folder and extension. Throws AudioError naming the path.
    static AudioClipPtr load(const std::string& path);

    /// Reads a WAV or Ogg Vorbis file held in memory. Throws AudioError naming the clip.
    static AudioClipPtr fromMemory(std::string name, std::span<const std::uint8_t> bytes);

    /// Wraps samples already decoded: interleaved floats in -1..1, 1 or 2 channels.
    /// Throws AudioError on an empty buffer, a bad channel count or rate, or a partial frame.
    static AudioClipPtr fromSamples(std::string name, int channels, int frequency,
                                    std::vector<float> samples);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; } ///< frames per second
    std::int64_t frames() const { return static_cast<std::int64_t>(samples_.size()) / channels_; }
    double length() const { return static_cast<double>(frames()) / frequency_; } ///< seconds
    std::span<const float> samples() const { return samples_; }                  ///< interleaved
    std::uint64_t id() const { return id_; } ///< unique per clip for the process's lifetime

    AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);

  private:
    std::string name_;
    int channels_;
    int frequency_;
    std::vector<float> samples_;
    std::uint64_t id_;
};

} // namespace engine
