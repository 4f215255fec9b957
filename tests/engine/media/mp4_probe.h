#pragma once
// What ffprobe (the FFmpeg command-line tool) says about a written file, and the decoded file's
// pictures and sound, for tests that check recordings by their content.

#include "engine/media/video_decoder.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace media_test {

/// ffprobe's JSON view of the file's container and streams (null when ffprobe fails).
inline nlohmann::json probe(const std::filesystem::path& file, const std::string& extra = "") {
    std::string cmd = "ffprobe -v error -of json -show_format -show_streams " + extra + " \"" + file.string() + "\"";
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return nullptr;
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    if (pclose(pipe) != 0) return nullptr;
    return nlohmann::json::parse(out, nullptr, false);
}

/// The stream of a kind ("video", "audio") in a probe, or null.
inline nlohmann::json stream(const nlohmann::json& probed, const std::string& kind) {
    if (!probed.is_object()) return nullptr;
    for (const auto& s : probed["streams"])
        if (s.value("codec_type", "") == kind) return s;
    return nullptr;
}

inline double number(const nlohmann::json& j, const std::string& key) {
    return j.is_object() && j.contains(key) ? std::stod(j[key].get<std::string>()) : -1;
}

/// Indexes of the key frames of the video stream.
inline std::vector<int> keyFrames(const std::filesystem::path& file) {
    auto probed = probe(file, "-select_streams v -show_frames -show_entries frame=key_frame");
    std::vector<int> keys;
    if (!probed.is_object()) return keys;
    int i = 0;
    for (const auto& f : probed["frames"]) {
        if (f.value("key_frame", 0) == 1) keys.push_back(i);
        ++i;
    }
    return keys;
}

/// Every picture and all the sound of a file, decoded.
struct Decoded {
    engine::VideoInfo info;
    std::vector<engine::VideoFrame> frames;
    std::vector<float> sound; ///< interleaved stereo at 44,100 Hz
};

inline Decoded decodeAll(const std::filesystem::path& file) {
    engine::VideoDecoder decoder(file.string(), 44100, 2);
    Decoded d;
    d.info = decoder.info();
    engine::VideoFrame frame;
    engine::AudioChunk chunk;
    for (;;) {
        auto item = decoder.next(frame, chunk);
        if (item == engine::VideoDecoder::Item::End) break;
        if (item == engine::VideoDecoder::Item::Picture) d.frames.push_back(frame);
        else d.sound.insert(d.sound.end(), chunk.samples.begin(), chunk.samples.end());
    }
    return d;
}

/// Root mean square of interleaved samples [from, to) seconds at 44,100 Hz stereo.
inline double rms(const std::vector<float>& sound, double from, double to) {
    auto a = std::min(sound.size(), static_cast<std::size_t>(from * 44100) * 2);
    auto b = std::min(sound.size(), static_cast<std::size_t>(to * 44100) * 2);
    if (b <= a) return 0;
    double sum = 0;
    for (auto i = a; i < b; ++i) sum += double(sound[i]) * sound[i];
    return std::sqrt(sum / double(b - a));
}

/// The red, green and blue of pixel (x, y) of a bottom-up RGBA picture `width` wide.
inline std::array<int, 3> rgbAt(const engine::VideoFrame& f, int width, int x, int y) {
    const auto* p = f.rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2]};
}

} // namespace media_test
