// The record button and the recorder in a small AR view: what a tap and a hold do, and what ends
// up in the gallery, checked in the files themselves (the PNG's pixels, the MP4 decoded back).

#include "tests/capture/capture_world.h"
#include "tests/engine/media/mp4_probe.h"

#include "engine/animation/animator.h"
#include "engine/image/image_codec.h"
#include "platform/screen_recorder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using capture_test::CaptureWorld;
namespace fs = std::filesystem;

// Reads the whole file in binary mode and decodes it from memory. The texture can be null, so
// callers check it before use.
engine::TexturePtr readPng(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    return engine::decodePng(bytes).texture;
}

bool recordingShown(CaptureWorld& w) {
    // This is the bool parameter of the button's animator controller, so it tells what the button
    // shows, separately from whether the recorder is running.
    return w.button().getComponent<engine::Animator>()->getBool("recording");
}

/// Records `frames` frames with the button: hold past 0.2 s, then the next press stops it.
void recordWithButton(CaptureWorld& w, int frames) {
    // `frames` counts from the press and must be at least 7. The first 6 frames pass before
    // filming starts, so frames - 6 are filmed: 60 gives 54. The second press takes effect in the
    // frame after those and is not filmed.
    w.press();
    w.frames(7); // 7 frames of 1/30 s pass 0.2 s: the recording starts in the 7th
    w.release();
    w.frames(frames - 7);
    w.press();
    w.frames(1);
    // The release gets its own frame, so the button is up again before the caller goes on.
    w.release();
    w.frames(1);
}

// A press is a tap or a hold by how long the finger stays: 0.2 s is the line.
TEST(RecordButton, TapTakesAScreenshotAndHoldStartsRecordingBeforeTheRelease) {
    struct Case {
        const char* what;
        int framesDown; // frames of 1/30 s before the release
        bool screenshot;
        bool recording;
    };
    // 6 frames of 1/30 s are 0.2 s, which still counts as a tap; the 7th brings the hold to 0.23 s
    // and starts the recording. These two rows pin the line from both sides.
    const Case cases[] = {
        {"a short tap", 2, true, false},
        {"released just before the line", 6, true, false},
        {"held past the line", 7, false, true},
        {"held long", 30, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CaptureWorld w;
        w.press();
        w.frames(c.framesDown);
        // Checked before the release, so a recording that started only when the finger came up
        // would fail here.
        EXPECT_EQ(RecordScreenVideo::recording, c.recording) << "decided with the finger still down";
        EXPECT_EQ(w.recorder().recorder != nullptr, c.recording);
        w.release();
        w.frames(2);
        EXPECT_EQ(RecordScreenVideo::recording, c.recording) << "the release changes nothing";
        EXPECT_EQ(recordingShown(w), c.recording);
        if (c.screenshot) {
            EXPECT_TRUE(w.logged("taken"));
            EXPECT_EQ(w.button().TouchTime, 0) << "idle again";
            EXPECT_FALSE(w.button().Touchdown);
            // The notice appears once the save has reported back, which may take more frames than
            // have run so far, so the picture is counted only after it.
            ASSERT_TRUE(w.frameUntil([&] { return w.object("UI/Notice").activeInScene(); }));
            EXPECT_EQ(CaptureWorld::files(w.pictures()).size(), 1u);
        } else {
            EXPECT_FALSE(w.logged("taken"));
            EXPECT_GT(w.button().TouchTime, RecordScreenVideo::recordCueTime) << "so the next press stops it";
        }
    }
}

TEST(RecordButton, ScreenshotIsTheWholeScreenAsDrawnWithTheShutterSound) {
    CaptureWorld w(216, 384);
    w.press();
    w.frames(1);
    w.release();
    ASSERT_TRUE(w.frameUntil([&] { return w.object("UI/Notice").activeInScene(); }));
    EXPECT_EQ(w.object("UI/Notice").getComponent<engine::Text>()->text, "Picture saved to your Phone Gallery");
    auto saved = CaptureWorld::files(w.pictures());
    ASSERT_EQ(saved.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks the prefix of the name.
    EXPECT_EQ(saved[0].filename().string().rfind("_ScreenShoot_", 0), 0u);
    EXPECT_EQ(saved[0].extension(), ".png");
    auto shot = readPng(saved[0]);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->width(), 216);
    EXPECT_EQ(shot->height(), 384);
    EXPECT_EQ(shot->format(), engine::PixelFormat::RGB24) << "no alpha";
    // A corner shows the camera's clear colour; the middle shows the white button.
    auto* corner = shot->at(3, 3);
    // The clear colour 0.9 is 229.5 as a byte while the constant is 229, so the comparison needs
    // some room for rounding.
    EXPECT_NEAR(corner[0], capture_test::kSkyRed, 3);
    EXPECT_NEAR(corner[1], capture_test::kSkyGreen, 3);
    EXPECT_NEAR(corner[2], capture_test::kSkyBlue, 3);
    // (108, 192) is the middle of the 216 × 384 screen. The sky's red is only 51, so a value above
    // 200 must come from the white button.
    EXPECT_GT(shot->at(108, 192)[0], 200);
    EXPECT_TRUE(fs::is_directory(w.folder() / "persistent" / "Vestro"));
    // 31 frames of 1/30 s are 1.03 s, just past the notice's second.
    w.frames(31);
    EXPECT_FALSE(w.object("UI/Notice").activeInScene()) << "the notice hides itself after a second";
}

TEST(RecordScreenVideo, RecordsTheCameraAtHalfSizeWithTheSoundThatPlayed) {
    CaptureWorld w(216, 384);
    // The tone has to start before the recording, since the sound measured below begins early in
    // the clip.
    w.tone(true);
    recordWithButton(w, 60);
    EXPECT_TRUE(w.object("UI/Popup").activeInScene());
    EXPECT_EQ(w.button().TouchTime, 0);
    EXPECT_FALSE(recordingShown(w));
    // The path stays empty until the file is finished, which happens some time after the stop, so
    // nothing can be probed before this wait.
    ASSERT_TRUE(w.frameUntil([&] { return !w.recorder().videoFilePath.empty(); }));
    EXPECT_TRUE(w.loggedContaining("Saved recording to: " + w.recorder().videoFilePath));
    EXPECT_TRUE(w.logged("Recording stopped"));

    fs::path file = w.recorder().videoFilePath;
    auto probed = media_test::probe(file);
    auto video = media_test::stream(probed, "video"), audio = media_test::stream(probed, "audio");
    // Both streams must have been found before their fields are read.
    ASSERT_TRUE(video.is_object() && audio.is_object());
    EXPECT_EQ(video["codec_name"], "h264");
    // Half of the 216 × 384 screen.
    EXPECT_EQ(video["width"], 108);
    EXPECT_EQ(video["height"], 192);
    EXPECT_EQ(video["r_frame_rate"], "30/1");
    // Frames 7 to 60 of the hold were filmed: 54 frames of 1/30 s.
    EXPECT_NEAR(media_test::number(video, "duration"), 54 / 30.0, 1 / 30.0);
    EXPECT_EQ(audio["codec_name"], "aac");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], 2);

    auto decoded = media_test::decodeAll(file);
    ASSERT_FALSE(decoded.frames.empty());
    // The camera's picture is filmed, not the interface: where the screenshot shows the white
    // button, the video shows the sky.
    for (auto at : {glm::ivec2(2, 2), glm::ivec2(54, 96)}) {
        // The 108 is the width of a decoded row. The point (54, 96) is the middle of the half-size
        // picture, where the button would appear if the interface were filmed.
        auto sky = media_test::rgbAt(decoded.frames[5], 108, at.x, at.y);
        // The margin is wider than the screenshot's 3 because H.264 is lossy and changes colours
        // slightly.
        EXPECT_NEAR(sky[0], capture_test::kSkyRed, 16);
        EXPECT_NEAR(sky[2], capture_test::kSkyBlue, 16);
    }
    // The range from 0.2 to 1.6 s lies inside the 1.8 s clip and leaves out both of its ends.
    EXPECT_GT(media_test::rms(decoded.sound, 0.2, 1.6), 0.03) << "the tone is in the sound track";
}

TEST(RecordScreenVideo, SoundTrackIsSilentWhenNothingPlayed) {
    CaptureWorld w;
    recordWithButton(w, 40);
    ASSERT_TRUE(w.frameUntil([&] { return !w.recorder().videoFilePath.empty(); }));
    auto decoded = media_test::decodeAll(w.recorder().videoFilePath);
    // 40 frames give 34 filmed ones, or 1.13 s, so the first second is fully covered. The limit is
    // a thirtieth of the level that the tone must exceed in the test above.
    EXPECT_LT(media_test::rms(decoded.sound, 0.0, 1.0), 0.001);
}

// The recorder's edge cases, each from a fresh view: what reaches videoFilePath and the gallery.
TEST(RecordScreenVideo, EdgeCases) {
    // run and check get the same world, one after the other. An ASSERT inside either lambda leaves
    // only that lambda: after a failed one in run, check still runs, and the loop goes on to the
    // next case.
    struct Case {
        const char* what;
        int width, height;                                  // the screen
        std::function<void(CaptureWorld&)> run;             // records (and saves)
        std::function<void(CaptureWorld&)> check;
    };
    // No frame runs between the two calls, so the save is requested while the path is still empty
    // and has to be completed by later frames.
    auto stopAndSave = [](CaptureWorld& w) {
        w.recorder().StopRecord();
        w.recorder().GetVideoPath(); // asked before the file is finished
    };
    auto savedVideos = [](CaptureWorld& w) { return CaptureWorld::files(w.videos()); };
    auto waitForNotice = [](CaptureWorld& w) {
        return w.frameUntil([&] { return w.object("UI/Notice").activeInScene(); });
    };
    const Case cases[] = {
        {"odd screen: half size rounded down, then to even", 218, 386,
         [](CaptureWorld& w) { recordWithButton(w, 20); },
         [](CaptureWorld& w) {
             // The recorder's own fields keep the plain halves, 218 / 2 = 109 and 386 / 2 = 193.
             // Only the encoded file is brought down to even sides.
             EXPECT_EQ(w.recorder().width, 109);
             EXPECT_EQ(w.recorder().height, 193);
             ASSERT_TRUE(w.frameUntil([&] { return !w.recorder().videoFilePath.empty(); }));
             auto decoded = media_test::decodeAll(w.recorder().videoFilePath);
             EXPECT_EQ(decoded.info.width, 108);
             EXPECT_EQ(decoded.info.height, 192);
             EXPECT_TRUE(w.loggedContaining("109x193 recorded as 108x192"));
         }},
        {"saving before the file is finished saves the new one, never an earlier one", 216, 384,
         [&](CaptureWorld& w) {
             recordWithButton(w, 90); // 84 frames: the earlier, longer one
             ASSERT_TRUE(w.frameUntil([&] { return !w.recorder().videoFilePath.empty(); }));
             // Started directly and not through the button, so there is no hold to subtract and
             // all 20 frames are filmed.
             w.recorder().StartRecord();
             w.frames(20);
             stopAndSave(w);
             EXPECT_TRUE(w.recorder().videoFilePath.empty()) << "the stop forgets the earlier path";
         },
         [&](CaptureWorld& w) {
             ASSERT_TRUE(waitForNotice(w));
             EXPECT_EQ(w.object("UI/Notice").getComponent<engine::Text>()->text, "Video saved to your Phone Gallery");
             auto saved = savedVideos(w);
             ASSERT_EQ(saved.size(), 1u);
             EXPECT_EQ(saved[0].filename().string().rfind("REC_", 0), 0u);
             // The frame count tells the two recordings apart: about 20 for the new one, 84 for
             // the earlier one.
             EXPECT_NEAR(media_test::decodeAll(saved[0]).frames.size(), 20u, 1);
         }},
        {"a file:// path from the recorder is saved without the prefix", 216, 384,
         [&](CaptureWorld& w) {
             // Set after the world is built and before the start, so this recording reports its
             // path as a URL. The log keeps that form, while videoFilePath must be a plain path
             // that the file system can open.
             engine::recorderSettings().reportFileUrl = true;
             w.recorder().StartRecord();
             w.frames(10);
             stopAndSave(w);
         },
         [&](CaptureWorld& w) {
             ASSERT_TRUE(waitForNotice(w));
             EXPECT_TRUE(w.loggedContaining("Saved recording to: file://"));
             EXPECT_EQ(w.recorder().videoFilePath.find("file://"), std::string::npos);
             EXPECT_TRUE(fs::exists(w.recorder().videoFilePath));
             EXPECT_EQ(savedVideos(w).size(), 1u);
         }},
        {"a stop before any frame was drawn fails and leaves nothing", 216, 384,
         [](CaptureWorld& w) {
             w.recorder().StartRecord();
             // No frame runs between start and stop, so the recorder never receives a picture.
             w.recorder().StopRecord();
             w.recorder().GetVideoPath();
         },
         [&](CaptureWorld& w) {
             ASSERT_TRUE(w.frameUntil([&] { return w.loggedContaining("Recording failed: "); }));
             EXPECT_TRUE(w.loggedContaining("no picture was recorded"));
             // These frames give the pending save a chance to act on the failed recording, so the
             // checks below would notice a path or a file that turned up late.
             w.frames(5);
             EXPECT_TRUE(w.recorder().videoFilePath.empty()) << "the save keeps waiting";
             EXPECT_TRUE(CaptureWorld::files(w.recordings()).empty());
             EXPECT_TRUE(savedVideos(w).empty());
         }},
        {"a second start while recording is ignored", 216, 384,
         [](CaptureWorld& w) {
             w.recorder().StartRecord();
             w.frames(5);
             // Kept only to compare identity: a second start that replaced the recorder would give
             // another address.
             auto* first = w.recorder().recorder.get();
             w.recorder().StartRecord();
             EXPECT_EQ(w.recorder().recorder.get(), first);
             w.frames(5);
             w.recorder().StopRecord();
         },
         [](CaptureWorld& w) {
             EXPECT_TRUE(w.logged("A recording is already under way"));
             ASSERT_TRUE(w.frameUntil([&] { return !w.recorder().videoFilePath.empty(); }));
             EXPECT_EQ(CaptureWorld::files(w.recordings()).size(), 1u);
             // 5 frames before the second start and 5 after it make 10 in one file. A restart
             // would leave only about 5.
             EXPECT_NEAR(media_test::decodeAll(w.recorder().videoFilePath).frames.size(), 10u, 1);
         }},
        {"a video size of 0 fails to open and says why", 216, 384,
         [](CaptureWorld& w) {
             // Replaces the half-screen size before the start, so opening the video is what fails,
             // not the setup of the view.
             w.recorder().width = 0;
             w.recorder().height = 0;
             w.recorder().StartRecord();
             w.frames(5);
             w.recorder().StopRecord();
         },
         [](CaptureWorld& w) {
             ASSERT_TRUE(w.frameUntil([&] { return w.loggedContaining("Recording failed: "); }));
             EXPECT_TRUE(w.loggedContaining("Recording cannot start: "));
             EXPECT_TRUE(w.recorder().videoFilePath.empty());
             EXPECT_TRUE(CaptureWorld::files(w.recordings()).empty());
         }},
        {"an unwritable recordings folder fails and leaves nothing", 216, 384,
         [](CaptureWorld& w) {
             // A regular file in the middle of the path stops the folder from being created, even
             // for a user whom permission bits would not hold back.
             std::ofstream(w.folder() / "not a folder") << "x";
             engine::recorderSettings().folder = (w.folder() / "not a folder" / "recordings").string();
             w.recorder().StartRecord();
             w.frames(5);
             w.recorder().StopRecord();
         },
         [](CaptureWorld& w) {
             ASSERT_TRUE(w.frameUntil([&] { return w.loggedContaining("Recording failed: "); }));
             EXPECT_TRUE(w.recorder().videoFilePath.empty());
         }},
        {"an unwritable gallery fails both saves, says so and keeps the recording", 216, 384,
         [&](CaptureWorld& w) {
             // Files where the albums' folders would go: nothing can be written under them.
             std::ofstream(w.folder() / "Pictures") << "x";
             std::ofstream(w.folder() / "Videos") << "x";
             w.recorder().StartRecord();
             w.frames(10);
             stopAndSave(w);
         },
         [&](CaptureWorld& w) {
             ASSERT_TRUE(waitForNotice(w));
             EXPECT_EQ(w.object("UI/Notice").getComponent<engine::Text>()->text, "Video has fail to saved");
             EXPECT_TRUE(fs::exists(w.recorder().videoFilePath)) << "the recording stays where it was";
             // 40 frames are 1.33 s, so the first notice has hidden itself. Without them the next
             // wait would end at once on the old notice, before the screenshot's own result.
             w.frames(40);
             w.recorder().taken();
             ASSERT_TRUE(waitForNotice(w));
             EXPECT_EQ(w.object("UI/Notice").getComponent<engine::Text>()->text, "image has fail to saved");
             // Both are still the plain files from the set-up, so neither save replaced them with
             // a folder.
             EXPECT_TRUE(fs::is_regular_file(w.folder() / "Pictures"));
             EXPECT_TRUE(fs::is_regular_file(w.folder() / "Videos"));
         }},
        {"a refused save says so and keeps the recording for a later try", 216, 384,
         [&](CaptureWorld& w) {
             // The world starts with all permissions granted, so the refusal has to be set before
             // the save is requested.
             w.permissions().set(engine::kWriteStoragePermission, engine::PermissionState::Denied);
             w.recorder().StartRecord();
             w.frames(10);
             stopAndSave(w);
         },
         [&](CaptureWorld& w) {
             ASSERT_TRUE(waitForNotice(w));
             EXPECT_EQ(w.object("UI/Notice").getComponent<engine::Text>()->text, "Video has fail to saved");
             EXPECT_TRUE(savedVideos(w).empty());
             EXPECT_TRUE(fs::exists(w.recorder().videoFilePath)) << "the recording stays where it was";
             w.permissions().set(engine::kWriteStoragePermission, engine::PermissionState::Granted);
             // Lets the failure notice disappear first, so that the next wait sees the notice of
             // the second try.
             w.frames(40);
             // Saves the recording that already exists: videoFilePath still names it, and nothing
             // is recorded again.
             w.recorder().GetVideoPath();
             ASSERT_TRUE(waitForNotice(w));
             EXPECT_EQ(w.object("UI/Notice").getComponent<engine::Text>()->text, "Video saved to your Phone Gallery");
             EXPECT_EQ(savedVideos(w).size(), 1u);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh world for each case also points the recorder at its own recordings folder again,
        // so the folder changed by one case does not reach the next.
        CaptureWorld w(c.width, c.height);
        c.run(w);
        c.check(w);
    }
}

TEST(RecordScreenVideo, StopsByItselfAfter300SecondsAndPutsTheButtonBackToIdle) {
    CaptureWorld w(216, 384, 1.0f / 3); // the longest frames the clock takes: 300 s pass in 900 of them
    w.press();
    // One frame of 1/3 s is already longer than the 0.2 s hold, so recording starts in the first
    // frame.
    w.frames(1);
    EXPECT_TRUE(RecordScreenVideo::recording);
    w.release();
    // With the frame before the release this makes 897 frames, and 897 / 3 = 299 s.
    w.frames(896);
    EXPECT_TRUE(RecordScreenVideo::recording) << "still under way at 299 s";
    EXPECT_FALSE(w.object("UI/Popup").activeInScene());
    // 903 frames are 301 s, which leaves room for the rounding of the summed frame times.
    w.frames(6); // the float counter reaches 60 within a frame or two of 300 s
    EXPECT_FALSE(RecordScreenVideo::recording);
    EXPECT_EQ(RecordScreenVideo::time, 0);
    EXPECT_TRUE(w.object("UI/Popup").activeInScene());
    EXPECT_EQ(w.button().TouchTime, 0);
    EXPECT_FALSE(recordingShown(w));
    ASSERT_TRUE(w.frameUntil([&] { return !w.recorder().videoFilePath.empty(); }));
    auto video = media_test::stream(media_test::probe(w.recorder().videoFilePath), "video");
    // The tolerance of 0.7 s is a little over two frames of 1/3 s, matching the uncertainty about
    // which frame ends the recording.
    EXPECT_NEAR(media_test::number(video, "duration"), 300.0, 0.7);
}

} // namespace
