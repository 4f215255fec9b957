// The desktop player's --record: the run's pictures and the sound that played, in one MP4 written
// through the app's screen recorder; checked by probing and decoding the file. Its screenshots.

#include "app/player/frame_output.h"

#include "app/host/host.h"
#include "engine/core/scene_file.h"
#include "engine/image/image_codec.h"
#include "tests/engine/media/mp4_probe.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A camera that hears the mix and, when `playing`, a looping 440 Hz tone from the start.
std::string sceneText(const fs::path& tone, bool playing) {
    // The tone's path is spliced into the JSON between two raw strings. playOnAwake is the only
    // difference between the two scenes, so the silent one still has a listener and a source with
    // its clip.
    return R"({"name": "record", "objects": [
        {"name": "Camera", "components": [
          {"type": "Camera", "clearFlags": "color", "backgroundColor": [0.2, 0.4, 0.9, 1]},
          {"type": "AudioListener"}]},
        {"name": "Tone", "components": [{"type": "AudioSource", "clip": ")" +
           tone.string() + R"(", "loop": true, "playOnAwake": )" + (playing ? "true" : "false") + "}]}]}";
}

TEST(PlayerRecording, HoldsThePicturesAndTheSoundThatPlayed) {
    struct Case {
        const char* what;
        bool tone;
    };
    // The silent case shows that the file gets a sound track of full length even when nothing
    // plays, and that the loudness measured in the other case comes from the tone.
    for (const Case c : {Case{"a tone playing", true}, Case{"nothing playing", false}}) {
        SCOPED_TRACE(c.what);
        vestro::testing::TempFolder dir("frame-output");
        const fs::path tone = dir / "tone.wav", file = dir / "run.mp4";
        // Two seconds of a 440 Hz sine. -nostdin keeps ffmpeg from reading the test's own input,
        // and -v error keeps it quiet unless something fails.
        const std::string make =
            "ffmpeg -nostdin -v error -y -f lavfi -i sine=frequency=440:duration=2 \"" + tone.string() + "\"";
        ASSERT_EQ(std::system(make.c_str()), 0);

        vestro::Host host;
        auto& rt = host.runtime();
        rt.app().screenWidth = 180;
        rt.app().screenHeight = 320;
        // Each frame advances the clock by 1/30 s whatever time it really takes, so 60 frames make
        // exactly two seconds of picture and sound.
        rt.clock().useFixedFrameTime(1.0f / 30);
        auto& render = engine::installRender(rt, {engine::RenderSurface::Headless, {180, 320}});
        // The scene is active before the output is created, so the recording starts with the tone
        // already set to play and covers just the 60 frames run below.
        rt.activateScene(engine::SceneFile::fromJson(rt, engine::Json::parse(sceneText(tone, c.tone)),
                                                     "record", dir.path().string()));
        vestro::FrameOutput output(rt, render, {.recordFile = file.string()});
        rt.frames(60); // two seconds of frames, faster than real time
        // finish() comes before any probing: an MP4 can be read only once its index has been
        // written.
        EXPECT_EQ(output.finish(), "recorded 60 frames into " + file.string());

        auto probed = media_test::probe(file);
        auto video = media_test::stream(probed, "video"), audio = media_test::stream(probed, "audio");
        ASSERT_TRUE(video.is_object() && audio.is_object());
        EXPECT_EQ(video["codec_name"], "h264");
        EXPECT_EQ(video["width"], 180);
        EXPECT_EQ(video["height"], 320);
        // One frame of tolerance for the picture. The sound gets 0.1 s below, because AAC is coded
        // in whole blocks of samples that needn't end where the last frame does.
        EXPECT_NEAR(media_test::number(video, "duration"), 2.0, 1 / 30.0);
        EXPECT_EQ(audio["codec_name"], "aac");
        EXPECT_NEAR(media_test::number(audio, "duration"), 2.0, 0.1);
        auto decoded = media_test::decodeAll(file);
        EXPECT_EQ(decoded.frames.size(), 60u);
        // Measured from 0.2 s to 1.8 s, away from both ends of the track, where the codec's
        // padding would blur the result. The two limits, 0.03 and 0.001, lie a factor of 30 apart,
        // so noise from coding can't pass for the tone.
        const double loudness = media_test::rms(decoded.sound, 0.2, 1.8);
        if (c.tone)
            EXPECT_GT(loudness, 0.03) << "the tone is in the sound track";
        else
            EXPECT_LT(loudness, 0.001);
    }
}

TEST(PlayerRecording, ScreenshotsAreRgbPicturesOfTheFrameAtTheirMoment) {
    vestro::testing::TempFolder dir("frame-output");
    vestro::Host host;
    auto& rt = host.runtime();
    rt.clock().useFixedFrameTime(1.0f / 30);
    auto& render = engine::installRender(rt, {engine::RenderSurface::Headless, {90, 160}});
    rt.activateScene(engine::SceneFile::fromJson(rt, engine::Json::parse(R"({"name": "shots", "objects": [
        {"name": "Camera", "components": [
          {"type": "Camera", "clearFlags": "color", "backgroundColor": [0.2, 0.4, 0.9, 1]}]}]})"),
                                                 "shots", dir.path().string()));
    // The moment is in seconds of the run's clock: at 1/30 s a frame, 0.5 is reached after 15
    // frames, well within the 30 run below.
    vestro::FrameOutput output(rt, render, {.screenshotAt = {0.5}, .screenshotFolder = dir.path().string()});
    rt.frames(30);
    EXPECT_EQ(output.finish(), "1 screenshots in " + dir.path().string());
    std::vector<fs::path> shots;
    // The order of a directory listing is unspecified, but with one picture expected it doesn't
    // matter.
    for (const auto& e : fs::directory_iterator(dir.path()))
        if (e.path().extension() == ".png") shots.push_back(e.path());
    ASSERT_EQ(shots.size(), 1u);
    // Only the number and the dot after it are compared; the rest of the name is left open.
    EXPECT_EQ(shots[0].filename().string().substr(0, 10), "shot_0000.") << shots[0];
    const std::string bytes = vestro::testing::readFile(shots[0]);
    // The span only points into bytes, which therefore has to stay alive during the decoding.
    auto decoded =
        engine::decodePng(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(decoded.texture) << decoded.error;
    EXPECT_EQ(decoded.texture->format(), engine::PixelFormat::RGB24) << "no alpha";
    EXPECT_EQ(decoded.texture->width(), 90);
    // The middle of the 90 by 160 picture, where nothing but the camera's background is drawn.
    const std::uint8_t* p = decoded.texture->at(45, 80);
    // The background colour in bytes: 0.2 * 255 = 51, 0.4 * 255 = 102 and 0.9 * 255 = 229.5. The
    // tolerance of 2 takes either rounding of the last.
    EXPECT_NEAR(p[0], 51, 2);
    EXPECT_NEAR(p[1], 102, 2);
    EXPECT_NEAR(p[2], 229, 2);
}

TEST(PlayerRecording, AFileThatCannotBeMadeIsSaidAtOnce) {
    vestro::testing::TempFolder dir("frame-output");
    vestro::Host host;
    auto& render = engine::installRender(host.runtime(), {engine::RenderSurface::Headless, {64, 64}});
    // The folder "missing" is not created, so the file can't be opened.
    const std::string file = (dir / "missing" / "run.mp4").string();
    try {
        // No frame is run: the error has to come from the constructor itself. If it doesn't throw,
        // FAIL ends the test.
        vestro::FrameOutput output(host.runtime(), render, {.recordFile = file});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "--record: cannot create '" + file + "'");
    }
}

} // namespace
