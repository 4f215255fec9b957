#pragma once
// Helpers for the audio tests: sine files written with libsndfile and a tap that records the mix
// with a few measurements on it.

#include "engine/audio/audio_engine.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace audio_test {

constexpr double pi = 3.14159265358979323846;

struct Sine {
    double frequency = 440;
    double amplitude = 0.5;
    int rate = 44100;
    int channels = 1;
    int frames = 22050;
};

inline std::vector<float> sineSamples(const Sine& s) {
    std::vector<float> out(static_cast<size_t>(s.frames) * s.channels);
    for (int i = 0; i < s.frames; ++i)
        for (int c = 0; c < s.channels; ++c)
            out[static_cast<size_t>(i) * s.channels + c] =
                static_cast<float>(s.amplitude * std::sin(2 * pi * s.frequency * i / s.rate));
    return out;
}

/// Writes the sine with libsndfile; `format` is e.g. SF_FORMAT_WAV | SF_FORMAT_PCM_16.
inline void writeSound(const std::filesystem::path& path, const Sine& s, int format) {
    SF_INFO info{};
    info.samplerate = s.rate;
    info.channels = s.channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
    const std::vector<float> samples = sineSamples(s);
    sf_writef_float(file, samples.data(), s.frames);
    sf_close(file);
}

inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// Records every block the engine renders, one vector per channel.
class MixRecorder {
  public:
    explicit MixRecorder(engine::AudioEngine& engine) : engine_(engine), rate_(engine.sampleRate()) {
        id_ = engine.addTap([this](const engine::AudioBlock& block) {
            for (int i = 0; i < block.frames(); ++i) {
                left_.push_back(block.samples[static_cast<size_t>(i) * block.channels]);
                right_.push_back(block.samples[static_cast<size_t>(i) * block.channels + 1]);
            }
        });
    }
    ~MixRecorder() { engine_.removeTap(id_); }

    size_t frames() const { return left_.size(); }
    double seconds() const { return static_cast<double>(left_.size()) / rate_; }

    /// Root mean square of one channel between two times (seconds from the first recorded frame).
    double rms(double from, double to, int channel = 0) const {
        const auto& s = channel == 0 ? left_ : right_;
        const size_t a = index(from), b = index(to);
        if (b <= a) return 0;
        double sum = 0;
        for (size_t i = a; i < b; ++i)
            sum += double(s[i]) * s[i];
        return std::sqrt(sum / double(b - a));
    }

    /// Frequency of the left channel between two times, from its rising zero crossings.
    double frequency(double from, double to) const {
        const size_t a = index(from), b = index(to);
        int crossings = 0;
        size_t first = 0, last = 0;
        for (size_t i = a + 1; i < b; ++i) {
            if (left_[i - 1] < 0 && left_[i] >= 0) {
                if (crossings == 0) first = i;
                last = i;
                ++crossings;
            }
        }
        if (crossings < 2) return 0;
        return (crossings - 1) * rate_ / double(last - first);
    }

    const std::vector<float>& left() const { return left_; }

  private:
    size_t index(double t) const {
        return std::min(left_.size(), static_cast<size_t>(std::lround(t * rate_)));
    }

    engine::AudioEngine& engine_;
    int rate_;
    int id_ = 0;
    std::vector<float> left_, right_;
};

/// Runs the engine for `seconds` in frames of 1/60 s, as the frame loop would.
inline void run(engine::AudioEngine& engine, double seconds) {
    const double step = 1.0 / 60.0;
    for (double t = 0; t < seconds - 1e-9; t += step)
        engine.update(std::min(step, seconds - t));
}

} // namespace audio_test
