#pragma once
// Test clips made with the ffmpeg tool: pictures whose halves have known colours, with a sine tone.

#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace media_test {

/// Top half blue throughout; bottom half red for the first half second, then green. 320 × 240 at
/// 30 fps, with a 440 Hz tone at 48,000 Hz in AAC.
inline std::string halvesFilter(int width, int height, int rate) {
    const std::string w = std::to_string(width), h = std::to_string(height),
                      half = std::to_string(height / 2);
    return "color=c=red:s=" + w + "x" + h + ":r=" + std::to_string(rate) + ",drawbox=x=0:y=0:w=" + w +
           ":h=" + half + ":color=blue:t=fill,drawbox=x=0:y=" + half + ":w=" + w + ":h=" + half +
           ":color=lime:t=fill:enable='gte(t,0.5)'";
}

/// Runs the ffmpeg tool to make `path`; false (with the command) when it fails.
inline bool makeClip(const std::filesystem::path& path, double seconds, int width = 320, int height = 240,
                     int rate = 30, bool withSound = true) {
    std::string cmd = "ffmpeg -nostdin -v error -y -f lavfi -i \"" + halvesFilter(width, height, rate) + "\"";
    if (withSound) cmd += " -f lavfi -i sine=frequency=440:sample_rate=48000";
    cmd += " -t " + std::to_string(seconds) + " -c:v libx264 -preset ultrafast -pix_fmt yuv420p";
    if (withSound) cmd += " -c:a aac";
    cmd += " \"" + path.string() + "\"";
    return std::system(cmd.c_str()) == 0;
}

} // namespace media_test
