// The decoder on its own: what comes out of a known clip, rewinding, and files it cannot read.

#include "engine/media/video_decoder.h"

#include "tests/engine/media/media_test_support.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using engine::AudioChunk;
using engine::MediaError;
using engine::VideoDecoder;
using engine::VideoFrame;

// Decodes a one-second clip, generated once for the whole suite, and checks what comes out of it.
// Each test opens its own decoder on a path in the shared folder, so no reading position carries
// over between tests. Pictures and sound come out of a single call, which fills one of two buffers
// and says which, until it reports the end. The failure cases add their own broken files to the
// same folder beside the clip.
class VideoDecoding : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<vestro::testing::TempFolder>("media-decoder");
        dir = folder->path();
        ASSERT_TRUE(media_test::makeClip(dir / "clip.mp4", 1.0));
    }
    static void TearDownTestSuite() { folder.reset(); }
    static inline std::unique_ptr<vestro::testing::TempFolder> folder;  // the whole suite shares it
    static inline std::filesystem::path dir;
};

/// The red, green and blue of pixel (x, y) of a bottom-up RGBA picture.
std::array<int, 3> pixel(const VideoFrame& f, int width, int x, int y) {
    // Four bytes a pixel, rows stored without padding, row 0 at the bottom: (160, 10) in a picture
    // 320 wide starts at byte (10 * 320 + 160) * 4 = 13440.
    const auto* p = f.rgba.data() + (static_cast<size_t>(y) * width + x) * 4;
    return {p[0], p[1], p[2]};
}

void expectColour(std::array<int, 3> got, std::array<int, 3> want, const std::string& what) {
    // Each channel may be off by 24, so a wanted 255 accepts 231 and up.
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(got[i], want[i], 24) << what << " channel " << i;
}

TEST_F(VideoDecoding, ReadsPicturesBottomUpAndSoundAtTheAskedRate) {
    VideoDecoder decoder((dir / "clip.mp4").string(), 44100);
    const auto& info = decoder.info();
    EXPECT_TRUE(info.hasVideo);
    EXPECT_TRUE(info.hasAudio);
    EXPECT_EQ(info.audioTracks, 1);
    EXPECT_EQ(info.width, 320);
    EXPECT_EQ(info.height, 240);
    EXPECT_DOUBLE_EQ(info.frameRate, 30);
    EXPECT_NEAR(info.duration, 1.0, 0.05);

    VideoFrame frame;
    AudioChunk sound;
    std::vector<double> times;
    size_t soundFrames = 0;
    double lastSound = -1;
    bool first = true;
    for (;;) {
        const auto item = decoder.next(frame, sound);
        if (item == VideoDecoder::Item::End) break;
        if (item == VideoDecoder::Item::Sound) {
            EXPECT_GT(sound.time, lastSound);
            lastSound = sound.time;
            // Samples are interleaved stereo, so half their number is the count of moments in
            // time, comparable with the 44,100 Hz rate.
            soundFrames += sound.samples.size() / 2;
            continue;
        }
        times.push_back(frame.time);
        ASSERT_EQ(frame.rgba.size(), 320u * 240 * 4);
        if (first) {
            expectColour(pixel(frame, 320, 160, 10), {255, 0, 0}, "row 10 from the bottom: red");
            expectColour(pixel(frame, 320, 160, 230), {0, 0, 255}, "row 10 from the top: blue");
            first = false;
        }
    }
    ASSERT_EQ(times.size(), 30u);
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], i / 30.0, 1e-3);
    // The loop reuses one frame buffer, so after the end it still holds the last picture.
    expectColour(pixel(frame, 320, 160, 10), {0, 255, 0}, "the last picture's bottom: green");
    EXPECT_NEAR(static_cast<double>(soundFrames), 44100, 2500) << "one second at 44,100 Hz";
}

TEST_F(VideoDecoding, RewindStartsOverWithTheFirstPicture) {
    VideoDecoder decoder((dir / "clip.mp4").string(), 44100);
    VideoFrame frame;
    AudioChunk sound;
    // Reads to the end first, so the rewind is tried from the finished state.
    while (decoder.next(frame, sound) != VideoDecoder::Item::End) {
    }
    decoder.rewind();
    decoder.setAudioEnabled(false);
    ASSERT_EQ(decoder.next(frame, sound), VideoDecoder::Item::Picture) << "no sound while it is off";
    EXPECT_NEAR(frame.time, 0, 1e-3);
    expectColour(pixel(frame, 320, 160, 10), {255, 0, 0}, "the first picture again");
}

TEST_F(VideoDecoding, UnreadableSourcesAreErrorsNamingThem) {
    // The unnamed stream closes at the end of the statement, so the text is on disk before a
    // decoder opens the file.
    std::ofstream(dir / "garbage.mp4") << "this is not a video, only some text that looks nothing like one";
    std::ofstream(dir / "empty.mp4");
    const std::string cases[] = {(dir / "garbage.mp4").string(), (dir / "empty.mp4").string(),
                                 (dir / "missing.mp4").string(), ""};
    for (const std::string& source : cases) {
        try {
            VideoDecoder decoder(source, 44100);
            ADD_FAILURE() << source << " opened";
        } catch (const MediaError& e) {
            const std::string what = e.what();
            // Searching for an empty name would match every message, so an empty source must be
            // reported with its own words instead.
            EXPECT_NE(what.find(source.empty() ? "no file" : source), std::string::npos) << what;
        }
    }
}

} // namespace
