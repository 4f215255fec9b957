// PlayVideo on the engine's video player with a real clip: each activation prepares and plays it
// anew, with the sound sent to the audio source.

#include "capture/play_video.h"

#include "app/host/host.h"
#include "engine/core/scene_file.h"
#include "tests/engine/media/media_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// Holds one inactive object with a video player, an audio source and PlayVideo, which refers to
// both through that object's own name. Nothing is prepared until a test activates the object, so
// the log counts start from zero.
struct VideoWorld {
    vestro::testing::TempFolder dir{"play-video"};
    vestro::Host host;
    engine::LogCapture log;

    explicit VideoWorld(const std::string& url) {
        host.runtime().clock().useFixedFrameTime(1.0f / 30);
        auto text = R"({"name": "v", "objects": [{"name": "Screen", "active": false, "components": [
            {"type": "VideoPlayer", "url": ")" + url + R"(", "isLooping": true},
            {"type": "AudioSource"},
            {"type": "PlayVideo", "vid": "Screen", "audioSource": "Screen"}]}]})";
        host.runtime().activateScene(engine::SceneFile::fromJson(host.runtime(), engine::Json::parse(text), "v"));
    }
    // The true is needed because the object starts inactive and is switched off again between
    // activations.
    engine::SceneObject& screen() { return *host.runtime().find("Screen", true); }
    engine::VideoPlayer& player() { return *screen().getComponent<engine::VideoPlayer>(); }
    engine::AudioSource& source() { return *screen().getComponent<engine::AudioSource>(); }
    int count(const std::string& line) const {
        auto lines = log.lines();
        // Whole lines are compared, so "Done Preparing Video" does not count towards "Preparing
        // Video".
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    /// Frames 1 ms of wall time apart (the clip opens on a worker thread) until `met`, at most 10 s.
    bool frameUntil(const std::function<bool()>& met) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!met()) {
            if (std::chrono::steady_clock::now() > until) return false;
            host.runtime().frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

TEST(PlayVideo, EachActivationPreparesAndPlaysTheClipWithItsSoundThroughTheSource) {
    // Declared before the world, so the clip's folder is removed only after the player that reads
    // it is gone.
    vestro::testing::TempFolder clips("play-video-clip");
    ASSERT_TRUE(media_test::makeClip(clips / "clip.mp4", 2.0));
    VideoWorld w((clips / "clip.mp4").string());
    for (int activation = 1; activation <= 2; ++activation) {
        SCOPED_TRACE(activation);
        w.screen().setActive(true);
        // No frame has run since setActive, so both flags must already be off when the activation
        // returns.
        EXPECT_FALSE(w.player().playOnAwake()) << "switched off for the video";
        EXPECT_FALSE(w.source().playOnAwake()) << "and for the source";
        // The log is never cleared, so the total must equal the number of activations so far: 1,
        // then 2.
        ASSERT_TRUE(w.frameUntil([&] { return w.count("Done Preparing Video") == activation; }));
        EXPECT_GE(w.count("Preparing Video"), activation);
        EXPECT_TRUE(w.player().isPlaying());
        EXPECT_EQ(w.player().audioOutputMode(), engine::VideoAudioOutputMode::AudioSource);
        EXPECT_TRUE(w.player().isAudioTrackEnabled(0));
        EXPECT_EQ(w.player().targetAudioSource(0), &w.source());
        // The first round leaves the position beyond 0.3 s, so a time below 0.2 in the second
        // round shows that the clip was rewound.
        EXPECT_LT(w.player().time(), 0.2) << "from the start";
        // 15 frames of 1/30 s are 0.5 s of clock time, and the limit of 0.3 leaves room for a late
        // start.
        w.host.runtime().frames(15);
        EXPECT_GT(w.player().time(), 0.3);
        w.screen().setActive(false);
        w.host.runtime().frames(1);
        EXPECT_FALSE(w.player().isPlaying());
    }
}

TEST(PlayVideo, AClipThatNeverBecomesReadyKeepsWaitingAndSaysSoEachFrame) {
    VideoWorld w("/nonexistent/clip.mp4");
    w.screen().setActive(true);
    // A fixed number of frames is used instead of frameUntil, because the log count below depends
    // on exactly how many ran.
    w.host.runtime().frames(10);
    EXPECT_EQ(w.count("Preparing Video"), 11) << "once when enabled, then once a frame";
    EXPECT_EQ(w.count("Done Preparing Video"), 0);
    EXPECT_FALSE(w.player().isPlaying());
}

} // namespace
