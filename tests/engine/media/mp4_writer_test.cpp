// The MP4 writer, checked through what the written files hold: ffprobe's view of the container and
// the streams, and the pictures and sound decoded back.

#include "engine/media/mp4_writer.h"

#include "tests/engine/media/mp4_probe.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

using engine::MediaError;
using engine::Mp4Writer;
using engine::Mp4WriterOptions;
using engine::PixelFormat;
namespace fs = std::filesystem;

/// A bottom-up picture: the lower half `bottom`, the upper half blue.
std::vector<std::uint8_t> halves(int width, int height, std::array<std::uint8_t, 3> bottom, PixelFormat format) {
    int bpp = engine::bytesPerPixel(format);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * bpp, 255);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            auto* p = pixels.data() + (static_cast<std::size_t>(y) * width + x) * bpp;
            std::array<std::uint8_t, 3> c = y < height / 2 ? bottom : std::array<std::uint8_t, 3>{0, 0, 255};
            std::copy(c.begin(), c.end(), p);
        }
    return pixels;
}

/// `seconds` of a 440 Hz tone, stereo at 44,100 Hz, starting at sample `first`.
std::vector<float> tone(double seconds, std::int64_t first = 0) {
    auto frames = static_cast<std::size_t>(seconds * 44100);
    std::vector<float> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        s[2 * i] = s[2 * i + 1] = 0.5f * std::sin(2 * std::numbers::pi * 440 * double(first + i) / 44100);
    return s;
}

Mp4WriterOptions small(int width = 160, int height = 120) {
    Mp4WriterOptions o;
    o.width = width;
    o.height = height;
    o.preset = "ultrafast";
    return o;
}

/// Feeds a recording as a 30 Hz frame loop would, with 1/30 s of sound a frame and a second
/// picture a little later in each frame slot (which the writer drops).
void record(Mp4Writer& w, double seconds, int inWidth, int inHeight, PixelFormat format = PixelFormat::RGBA32) {
    auto red = halves(inWidth, inHeight, {255, 0, 0}, format);
    auto green = halves(inWidth, inHeight, {0, 255, 0}, format);
    int frames = static_cast<int>(std::lround(seconds * 30));
    for (int i = 0; i < frames; ++i) {
        double t = i / 30.0;
        const auto& picture = t < seconds / 2 ? red : green;
        w.writeVideo(picture, inWidth, inHeight, format, t);
        w.writeVideo(picture, inWidth, inHeight, format, t + 1.0 / 120);
        w.writeAudio(tone(1.0 / 30, std::llround(t * 44100)), t);
    }
}

TEST(Mp4Writer, WritesH264AndAacThatDecodeBackToWhatWasRecorded) {
    vestro::testing::TempFolder dir("mp4-writer");
    auto file = dir / "clip.mp4";
    Mp4Writer w(file.string(), small());
    record(w, 4.0, 160, 120);
    w.finish();
    EXPECT_EQ(w.framesWritten(), 120);
    EXPECT_EQ(w.framesDropped(), 120); // the second picture of each slot

    auto probed = media_test::probe(file);
    ASSERT_TRUE(probed.is_object());
    EXPECT_NE(probed["format"]["format_name"].get<std::string>().find("mp4"), std::string::npos);
    auto video = media_test::stream(probed, "video"), audio = media_test::stream(probed, "audio");
    ASSERT_TRUE(video.is_object() && audio.is_object());
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["width"], 160);
    EXPECT_EQ(video["height"], 120);
    EXPECT_EQ(video["r_frame_rate"], "30/1");
    EXPECT_EQ(video["nb_frames"], "120");
    EXPECT_NEAR(media_test::number(video, "duration"), 4.0, 1.0 / 30);
    EXPECT_EQ(audio["codec_name"], "aac");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], 2);
    EXPECT_NEAR(media_test::number(audio, "duration"), 4.0, 1.0 / 30);
    // A key frame every 3 seconds and none between (no extra ones at the colour change).
    EXPECT_EQ(media_test::keyFrames(file), (std::vector<int>{0, 90}));

    auto decoded = media_test::decodeAll(file);
    ASSERT_EQ(decoded.frames.size(), 120u);
    auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - want[i]) > 40) return false;
        return true;
    };
    // Rows stay bottom-up: the lower half is the coloured one.
    EXPECT_TRUE(near(media_test::rgbAt(decoded.frames[10], 160, 80, 20), {255, 0, 0}));
    EXPECT_TRUE(near(media_test::rgbAt(decoded.frames[10], 160, 80, 100), {0, 0, 255}));
    EXPECT_TRUE(near(media_test::rgbAt(decoded.frames[100], 160, 80, 20), {0, 255, 0}));
    // The tone is there at its level all along (a 0.5 sine has an RMS of 0.35).
    EXPECT_NEAR(media_test::rms(decoded.sound, 0.1, 3.9), 0.35, 0.05);
}

TEST(Mp4Writer, TimestampsPlacePicturesAndSoundSoASlowStretchKeepsItsLength) {
    vestro::testing::TempFolder dir("mp4-writer");
    auto file = dir / "gaps.mp4";
    Mp4Writer w(file.string(), small());
    auto picture = halves(160, 120, {255, 0, 0}, PixelFormat::RGBA32);
    // Frames only in the first and the last half second of two; sound only in the last second.
    for (int i = 0; i < 30; ++i) {
        double t = i < 15 ? i / 30.0 : 1.5 + (i - 15) / 30.0;
        EXPECT_TRUE(w.writeVideo(picture, 160, 120, PixelFormat::RGBA32, t));
        EXPECT_FALSE(w.writeVideo(picture, 160, 120, PixelFormat::RGBA32, t + 0.01)); // same slot
        if (t >= 1.0) w.writeAudio(tone(1.0 / 30, std::llround(t * 44100)), t);
    }
    EXPECT_FALSE(w.writeVideo(picture, 160, 120, PixelFormat::RGBA32, 0.5)); // before the last one
    w.finish();
    EXPECT_EQ(w.framesWritten(), 30);
    auto video = media_test::stream(media_test::probe(file), "video");
    EXPECT_NEAR(media_test::number(video, "duration"), 2.0, 1.0 / 30);
    auto decoded = media_test::decodeAll(file);
    EXPECT_LT(media_test::rms(decoded.sound, 0.05, 1.45), 0.01); // silence filled in before the sound
    EXPECT_GT(media_test::rms(decoded.sound, 1.55, 1.95), 0.3);
}

// What a recording does with the sizes and moments it is given.
TEST(Mp4Writer, EdgeCases) {
    vestro::testing::TempFolder dir("mp4-writer");
    struct Case {
        const char* what;
        int width, height;   // the writer's
        int inWidth, inHeight; // the pictures'
        double seconds;      // recorded; 0: none
        bool finishes;
        int wantWidth, wantHeight;
    };
    const Case cases[] = {
        {"odd size rounds down and cuts", 161, 121, 161, 121, 0.5, true, 160, 120},
        {"pictures larger than the video are cut", 80, 60, 161, 121, 0.5, true, 80, 60},
        {"RGB pictures", 80, 60, 80, 60, 0.5, true, 80, 60},
        {"pictures smaller than the video are dropped", 160, 120, 80, 60, 0.5, false, 0, 0},
        {"stop before any picture", 160, 120, 160, 120, 0, false, 0, 0},
        {"a 2 x 2 video", 2, 2, 2, 2, 0.2, true, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto file = dir / (std::string(c.what) + ".mp4");
        Mp4Writer w(file.string(), small(c.width, c.height));
        EXPECT_EQ(w.width(), c.wantWidth ? c.wantWidth : c.width & ~1);
        auto format = std::string(c.what) == "RGB pictures" ? PixelFormat::RGB24 : PixelFormat::RGBA32;
        if (c.seconds > 0) record(w, c.seconds, c.inWidth, c.inHeight, format);
        if (!c.finishes) {
            EXPECT_THROW(w.finish(), MediaError);
            EXPECT_FALSE(fs::exists(file)) << "a failed recording leaves no file";
            continue;
        }
        w.finish();
        auto decoded = media_test::decodeAll(file);
        EXPECT_EQ(decoded.info.width, c.wantWidth);
        EXPECT_EQ(decoded.info.height, c.wantHeight);
        ASSERT_FALSE(decoded.frames.empty());
        if (c.wantWidth >= 80) { // the bottom-left is kept: red below, blue above the input's middle
            auto bottom = media_test::rgbAt(decoded.frames[0], c.wantWidth, c.wantWidth / 2, 5);
            auto top = media_test::rgbAt(decoded.frames[0], c.wantWidth, c.wantWidth / 2, c.wantHeight - 5);
            EXPECT_GT(bottom[0], 200);
            EXPECT_GT(c.wantHeight - 5 >= c.inHeight / 2 ? top[2] : top[0], 200);
        }
    }
}

TEST(Mp4Writer, RefusesWhatItCannotRecordAndLeavesNoPartialFile) {
    vestro::testing::TempFolder dir("mp4-writer");
    auto sized = [](int w, int h) { return small(w, h); };
    auto withChannels = [](int n) { auto o = small(); o.audioChannels = n; return o; };
    EXPECT_THROW(Mp4Writer((dir / "a.mp4").string(), sized(0, 0)), MediaError);
    EXPECT_THROW(Mp4Writer((dir / "b.mp4").string(), sized(1, 120)), MediaError);
    EXPECT_THROW(Mp4Writer((dir / "c.mp4").string(), withChannels(6)), MediaError);
    EXPECT_THROW(Mp4Writer((dir / "no folder" / "d.mp4").string(), small()), MediaError);
    {
        Mp4Writer abandoned((dir / "e.mp4").string(), small());
        record(abandoned, 0.2, 160, 120);
        EXPECT_TRUE(fs::exists(dir / "e.mp4"));
    }
    EXPECT_TRUE(fs::is_empty(dir.path())) << "an abandoned recording is deleted";
}

TEST(Mp4Writer, WritesPicturesOnlyWithoutChannels) {
    vestro::testing::TempFolder dir("mp4-writer");
    auto o = small();
    o.audioChannels = 0;
    Mp4Writer w((dir / "mute.mp4").string(), o);
    record(w, 0.5, 160, 120);
    w.finish();
    auto probed = media_test::probe(dir / "mute.mp4");
    EXPECT_TRUE(media_test::stream(probed, "video").is_object());
    EXPECT_TRUE(media_test::stream(probed, "audio").is_null());
}

} // namespace
