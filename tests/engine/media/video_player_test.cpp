// The video player in a running runtime: prepare, the first picture, sound into a target source,
// pictures following the clock, the end of the clip, looping, re-activation and broken files.

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_file.h"
#include "engine/media/video_player.h"

#include "tests/engine/audio/audio_test_support.h"
#include "tests/engine/media/media_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace {

using namespace engine;

// Runs a video player inside a real runtime whose clock advances a fixed 0.02 s a frame, so tests
// count clip time in frames: 50 of them make the one-second clip. Decoding happens on another
// thread in wall time, which is why stepping also sleeps and preparation is polled. A test builds
// a player on an object, starts it, steps frames, then reads the texture, the player's state and
// the recorded mix. The clip shows red below blue and turns to green below blue at half a second,
// with a 440 Hz tone, so a colour tells which part is showing.
class VideoPlaying : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        folder = std::make_unique<vestro::testing::TempFolder>("media-player");
        dir = folder->path();
        ASSERT_TRUE(media_test::makeClip(dir / "clip.mp4", 1.0));
        std::ofstream(dir / "garbage.mp4")
            << "this is not a video, only some text that looks nothing like one";
    }
    static void TearDownTestSuite() { folder.reset(); }
    static inline std::unique_ptr<vestro::testing::TempFolder> folder;  // the whole suite shares it
    static inline std::filesystem::path dir;

    void SetUp() override {
        rt.clock().useFixedFrameTime(0.02f);
        registerAudioTypes(rt.types());
        registerMediaTypes(rt.types());
        installMedia(rt);
        rt.scene().createObject("Ears").addComponent<AudioListener>();
    }

    VideoPlayer& makePlayer(const std::string& file) {
        auto& holder = rt.scene().createObject("Screen");
        // The object stays inactive until the player has its settings, so activation already sees
        // the url and the switched-off automatic start.
        holder.setActive(false);
        auto& player = holder.addComponent<VideoPlayer>();
        player.setPlayOnAwake(false);
        player.setUrl((dir / file).string());
        holder.setActive(true);
        return player;
    }

    /// One frame, then a moment for the decoding thread to catch up, as a real frame would give it.
    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            rt.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
        }
    }

    bool waitPrepared(VideoPlayer& player) {
        // Preparation is noticed by running frames, at most 500 of them with at least 4 ms of
        // sleep each, so a player that never gets ready fails the test after a few seconds instead
        // of hanging it. A player that is ready already costs no frame.
        for (int i = 0; i < 500; ++i) {
            if (player.isPrepared()) return true;
            step();
        }
        return false;
    }

    /// Red, green and blue at (x, y) of the player's texture, y from the bottom.
    static std::array<int, 3> pixel(const VideoPlayer& player, int x, int y) {
        const std::uint8_t* p = player.texture()->at(x, y);
        return {p[0], p[1], p[2]};
    }
    static bool near(std::array<int, 3> got, std::array<int, 3> want) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(got[i] - want[i]) > 24) return false;
        return true;
    }
    static constexpr std::array<int, 3> red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};

    // The order of these three members matters: the audio system is installed into the runtime and
    // the recorder attaches to its engine, so each needs the one above it. Destruction runs the
    // other way, and the recorder goes before the runtime.
    Runtime rt;
    AudioSystem& audio = installAudio(rt);
    audio_test::MixRecorder mix{audio.engine()};
};

// Prepares without playing first, to show that the first picture is there while the player stands
// still, then routes the sound to a separate source and listens to the mix.
TEST_F(VideoPlaying, PreparedPlayerShowsTheFirstPictureAndItsSoundReachesTheTargetSource) {
    VideoPlayer& player = makePlayer("clip.mp4");
    auto& speaker = rt.scene().createObject("Speaker").addComponent<AudioSource>();
    speaker.setPlayOnAwake(false);
    int prepared = 0, started = 0;
    player.prepareCompleted.add([&](VideoPlayer&) { ++prepared; });
    player.started.add([&](VideoPlayer&) { ++started; });

    player.prepare();
    EXPECT_EQ(player.texture(), nullptr) << "nothing before it is open";
    ASSERT_TRUE(waitPrepared(player));
    step();
    EXPECT_EQ(prepared, 1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.width(), 320);
    EXPECT_EQ(player.frameRate(), 30);
    EXPECT_EQ(player.audioTrackCount(), 1);
    ASSERT_NE(player.texture(), nullptr);
    EXPECT_EQ(player.texture()->format(), PixelFormat::RGBA32);
    EXPECT_TRUE(near(pixel(player, 160, 10), red)) << "bottom rows first";
    EXPECT_TRUE(near(pixel(player, 160, 230), blue));

    // Captures from here on, so the check below covers the lines logged while playing through the
    // source.
    LogCapture log;
    player.setAudioOutputMode(VideoAudioOutputMode::AudioSource);
    player.enableAudioTrack(0, true);
    player.setTargetAudioSource(0, &speaker);
    player.play();
    speaker.play();
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(speaker.isPlaying());
    const double start = mix.seconds();
    // 20 frames of 0.02 s put the player at 0.4 s.
    step(20);
    EXPECT_NEAR(player.time(), 0.4, 1e-6);
    // The first 0.05 s is left out, so the measurement covers sound that is already running.
    EXPECT_NEAR(mix.frequency(start + 0.05, mix.seconds()), 440, 3) << "the clip's tone, through the source";
    EXPECT_GT(mix.rms(start + 0.05, mix.seconds()), 0.05);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();

    speaker.setMute(true);
    const double muted = mix.seconds();
    step(5);
    EXPECT_LT(mix.rms(muted + 0.03, mix.seconds()), 1e-5)
        << "the source's settings apply to the video's sound";
}

TEST_F(VideoPlaying, PicturesFollowTheClockUntilTheEnd) {
    VideoPlayer& player = makePlayer("clip.mp4");
    player.setAudioOutputMode(VideoAudioOutputMode::None);
    int ends = 0;
    player.loopPointReached.add([&](VideoPlayer& p) {
        ++ends;
        // The tolerance is one and a half frames of 0.02 s, since the end is noticed on a frame
        // and not at the exact moment.
        EXPECT_NEAR(p.time(), 1.0, 0.03);
    });
    // Playing an unprepared player opens the file first; the clip's time starts to run only once
    // that is done.
    player.play();
    ASSERT_TRUE(waitPrepared(player));
    step(); // the frame that starts it
    step(15);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_NEAR(player.time(), 0.3, 1e-6);
    // 15 frames of 0.02 s are 0.3 s, and at 30 pictures a second that is picture 9, counted from
    // 0.
    EXPECT_EQ(player.frame(), 9) << "the picture of 0.3 s";
    EXPECT_TRUE(near(pixel(player, 160, 10), red));
    // 40 frames since the start make 0.8 s, beyond the colour change at 0.5 s.
    step(25);
    EXPECT_TRUE(near(pixel(player, 160, 10), green)) << "past half a second the bottom turns green";
    EXPECT_TRUE(near(pixel(player, 160, 230), blue));
    // Now 55 frames, or 1.1 s, which passes the end of the clip at 1.0 s.
    step(15);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_TRUE(near(pixel(player, 160, 10), green)) << "the last picture stays";

    player.play();
    // Starting over rewinds the decoder on its worker: give it wall time (a loaded machine is slow),
    // not clip time, so the frames below still see the first tenth of a second.
    step();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    step(4);
    EXPECT_TRUE(player.isPlaying()) << "played again after its end, from the start";
    EXPECT_LT(player.time(), 0.2);
    EXPECT_TRUE(near(pixel(player, 160, 10), red));
}

TEST_F(VideoPlaying, LoopingStartsOverAtTheLoopPoint) {
    VideoPlayer& player = makePlayer("clip.mp4");
    player.setLooping(true);
    int loops = 0;
    player.loopPointReached.add([&](VideoPlayer&) { ++loops; });
    player.play();
    ASSERT_TRUE(waitPrepared(player));
    // 65 frames are about 1.3 s: one pass of the loop point and some 0.3 s into the second round,
    // where the bottom is still red. Going beyond 1.5 s would show green, and beyond 2 s would
    // count a second loop.
    step(65);
    EXPECT_EQ(loops, 1);
    EXPECT_TRUE(player.isPlaying());
    EXPECT_LT(player.time(), 0.5);
    EXPECT_TRUE(near(pixel(player, 160, 10), red)) << "the start of the clip again";
    const double start = mix.seconds();
    step(10);
    EXPECT_NEAR(mix.frequency(start + 0.02, mix.seconds()), 440, 3) << "direct sound goes on after the loop";
}

TEST_F(VideoPlaying, ReactivationPreparesAndPlaysAgainFromTheStart) {
    // The player's entry says nothing about starting automatically, so this relies on the default,
    // which plays on activation. The clip is given relative to the folder passed along with the
    // scene.
    const Json doc = Json::parse(R"({"name": "v", "objects": [
        {"name": "Ears", "components": [{"type": "AudioListener"}]},
        {"name": "Screen", "components": [{"type": "VideoPlayer", "clip": "clip.mp4", "audioOutputMode": "Direct"}]}]})");
    rt.activateScene(SceneFile::fromJson(rt, doc, "v.scene.json", dir.string()));
    auto* player = rt.find("Screen")->getComponent<VideoPlayer>();
    ASSERT_NE(player->clip(), nullptr);
    EXPECT_EQ(player->clip()->name, "clip");
    ASSERT_TRUE(waitPrepared(*player));
    // 35 frames are 0.7 s, so the green bottom shows that playback really advanced. It also makes
    // the red one after reactivation proof of a fresh start.
    step(35);
    EXPECT_TRUE(player->isPlaying()) << "played on activation";
    EXPECT_TRUE(near(pixel(*player, 160, 10), green));

    player->object().setActive(false);
    EXPECT_FALSE(player->isPlaying());
    // Deactivation drops the prepared state too, so the wait below is for a new preparation and
    // not for the old one.
    EXPECT_FALSE(player->isPrepared());
    player->object().setActive(true);
    ASSERT_TRUE(waitPrepared(*player));
    step(3);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_LT(player->time(), 0.1);
    EXPECT_TRUE(near(pixel(*player, 160, 10), red));

    const Json missing = Json::parse(R"({"name": "m", "objects": [
        {"name": "Screen", "components": [{"type": "VideoPlayer", "clip": "nowhere.mp4"}]}]})");
    try {
        SceneFile::fromJson(rt, missing, "m.scene.json", dir.string());
        FAIL() << "a missing video file must not load";
    } catch (const SceneLoadError& e) {
        EXPECT_NE(std::string(e.what()).find("nowhere.mp4"), std::string::npos) << e.what();
    }
}

TEST_F(VideoPlaying, SwitchingOffPlayOnAwakeCancelsTheAutomaticStartAndSoundFollowsTheTarget) {
    // As a component beside the player that takes over on activation does it: the player's own
    // onEnable has already asked for a start by then.
    auto& holder = rt.scene().createObject("Screen");
    holder.setActive(false);
    auto& player = holder.addComponent<VideoPlayer>();
    player.setUrl((dir / "clip.mp4").string());
    auto& speaker = holder.addComponent<AudioSource>();
    holder.setActive(true);
    // Comes after the activation on purpose: the start is already pending here, and switching the
    // setting off has to cancel it.
    player.setPlayOnAwake(false);
    speaker.setPlayOnAwake(false);
    player.prepare();
    ASSERT_TRUE(waitPrepared(player));
    // Five frames with the video ready give a start that was not cancelled the time to show
    // itself.
    step(5);
    EXPECT_FALSE(player.isPlaying()) << "the automatic start was called off";

    player.play(); // Direct, the default
    step(10);
    EXPECT_GT(mix.rms(mix.seconds() - 0.15, mix.seconds()), 0.05);
    EXPECT_FALSE(speaker.isPlaying());

    player.setAudioOutputMode(VideoAudioOutputMode::AudioSource);
    player.setTargetAudioSource(0, &speaker);
    step(5);
    EXPECT_TRUE(speaker.isPlaying()) << "the sound moved to the target while playing";
    speaker.setMute(true);
    // 15 frames are 0.3 s, of which only the last 0.1 s is measured. With the speaker muted,
    // anything still heard there would come from the player's direct output.
    step(15);
    EXPECT_LT(mix.rms(mix.seconds() - 0.1, mix.seconds()), 1e-5) << "and left the player's own voice";

    player.enableAudioTrack(0, false);
    step(15);
    EXPECT_FALSE(speaker.isPlaying()) << "a disabled track sends nothing";
}

TEST_F(VideoPlaying, BrokenOrMissingVideosAreReportedAndNothingPlays) {
    const std::pair<std::string, std::string> cases[] = {
        {(dir / "garbage.mp4").string(), "garbage.mp4"},
        {(dir / "missing.mp4").string(), "missing.mp4"},
        {"", "no clip or url"},
    };
    // Every round uses a new object and a new log capture, so one case's error cannot satisfy the
    // next.
    for (const auto& [url, named] : cases) {
        LogCapture log;
        auto& holder = rt.scene().createObject("Broken");
        holder.setActive(false);
        auto& player = holder.addComponent<VideoPlayer>();
        // With the automatic start off, the explicit play() below is the only request, and exactly
        // one error is expected for it.
        player.setPlayOnAwake(false);
        player.setUrl(url);
        holder.setActive(true);
        std::vector<std::string> errors;
        player.errorReceived.add(
            [&](VideoPlayer&, const std::string& message) { errors.push_back(message); });
        player.play();
        // Opening fails on the worker's time, so frames run until a message arrives, at most 100.
        for (int i = 0; i < 100 && errors.empty(); ++i)
            step();
        // Further frames after the first error would bring out a repeated report, which the count
        // of one then rejects.
        step(5);
        ASSERT_EQ(errors.size(), 1u) << named;
        EXPECT_NE(errors[0].find(named), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("Broken"), std::string::npos) << "names the object: " << errors[0];
        EXPECT_TRUE(log.hasLine(errors[0]));
        EXPECT_FALSE(player.isPrepared());
        EXPECT_FALSE(player.isPlaying());
        // The listener refers to this round's error list, so the player is given up before the
        // list goes out of scope.
        rt.destroy(player.object());
        step();
    }
}

} // namespace
