// The audio components in a running runtime: what the scene's sources and listener make of the mix.

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_file.h"

#include "tests/engine/audio/audio_test_support.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using audio_test::MixRecorder;
using audio_test::Sine;
using namespace engine;

// Mixes with an rms below this count as silent. Audible ones are expected above 0.1, so the two
// cannot be confused.
constexpr double silence = 1e-5;

// A runtime with audio installed, a recorder on its mix, one listener and a half-second tone. Time
// advances only through frames run by the test, and the recorder's clock advances with the mix.
class AudioComponents : public ::testing::Test {
  protected:
    void SetUp() override {
        // With a fixed step of 0.02 s, frame counts turn into seconds of sound: 50 frames are 1 s.
        rt.clock().useFixedFrameTime(0.02f);
        // Needed for the scene file test, which creates audio components by their type names.
        registerAudioTypes(rt.types());
        ASSERT_FALSE(audio.engine().isSilent()) << "the loopback device should be there";
        audio_test::writeSound(dir.path() / "tone.wav",
                               Sine{.frequency = 440, .amplitude = 0.5, .frames = 22050},
                               SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        tone = audio.loadClip((dir.path() / "tone.wav").string());
        listener = &rt.scene().createObject("Listener").addComponent<AudioListener>();
    }

    // Play on awake is switched off before the clip is set, so sound starts only when the test
    // calls play().
    AudioSource& makeSource(const std::string& name, bool loop = true) {
        auto& source = rt.scene().createObject(name).addComponent<AudioSource>();
        source.setPlayOnAwake(false);
        source.setClip(tone);
        source.setLoop(loop);
        return source;
    }

    /// Runs frames for `seconds` and returns the rms of the mix over them, skipping the first
    /// 1/50 s in which the mixer glides to a new gain.
    double listen(double seconds) {
        const double start = mix.seconds();
        // Adding 0.5 rounds to the nearest frame; otherwise a quotient a hair below 15 would be
        // cut to 14.
        rt.frames(static_cast<int>(seconds / 0.02 + 0.5));
        return mix.rms(start + 0.02, mix.seconds());
    }

    vestro::testing::TempFolder dir{"audio"};
    // The order of these members matters: the audio system is installed into the runtime and the
    // recorder is built on its engine, so each must follow the one it uses. Destruction runs the
    // other way round.
    Runtime rt;
    AudioSystem& audio = installAudio(rt);
    MixRecorder mix{audio.engine()};
    AudioClipPtr tone;
    AudioListener* listener = nullptr;
};

TEST_F(AudioComponents, SilentWhenMutedStoppedDisabledOrUnheard) {
    const std::vector<std::pair<const char*, std::function<void(AudioSource&)>>> cases = {
        {"muted", [](AudioSource& s) { s.setMute(true); }},
        {"volume 0", [](AudioSource& s) { s.setVolume(0); }},
        {"stopped", [](AudioSource& s) { s.stop(); }},
        {"component disabled", [](AudioSource& s) { s.setEnabled(false); }},
        {"object hidden", [](AudioSource& s) { s.object().setActive(false); }},
        {"listener disabled", [this](AudioSource&) { listener->setEnabled(false); }},
        {"listener's object hidden", [this](AudioSource&) { listener->object().setActive(false); }},
    };
    for (const auto& [what, silenceIt] : cases) {
        AudioSource& source = makeSource(what);
        source.play();
        // The source must be heard first, otherwise the silence afterwards would prove nothing
        // about the change.
        EXPECT_GT(listen(0.1), 0.1) << what;
        silenceIt(source);
        EXPECT_LT(listen(0.2), silence) << what;
        // Back to normal for the next case.
        listener->setEnabled(true);
        listener->object().setActive(true);
        // Cases that silence only the listener leave the source looping, and it would add to the
        // next case's mix.
        rt.destroy(source.object());
        rt.frame();
    }
}

TEST_F(AudioComponents, DisablingStopsAndAHiddenSourceDoesNotStart) {
    AudioSource& source = makeSource("Source");
    source.play();
    rt.frame();
    source.setEnabled(false);
    EXPECT_FALSE(source.isPlaying());
    // A play() refused while disabled is not remembered: enabling the source below does not start
    // it.
    source.play();
    EXPECT_FALSE(source.isPlaying()) << "a disabled source does not play";
    source.setEnabled(true);
    EXPECT_FALSE(source.isPlaying()) << "enabling alone starts nothing without playOnAwake";
    source.object().setActive(false);
    source.play();
    EXPECT_FALSE(source.isPlaying());
    source.object().setActive(true);
    source.play();
    EXPECT_TRUE(source.isPlaying());
}

TEST_F(AudioComponents, SineHasTheFrequencyOfItsPitch) {
    for (const auto& [pitch, frequency] : {std::pair{1.0f, 440.0}, std::pair{2.0f, 880.0}}) {
        AudioSource& source = makeSource("Sine");
        source.setPitch(pitch);
        // Taken before play() so that the measurement leaves out the previous pitch.
        const double start = mix.seconds();
        source.play();
        rt.frames(10);
        // Allows half a percent, 2.2 Hz at 440 and 4.4 Hz at 880, and skips the first 0.01 s.
        EXPECT_NEAR(mix.frequency(start + 0.01, mix.seconds()), frequency, frequency / 200) << pitch;
        source.stop();
        rt.destroy(source.object());
        rt.frame();
    }
}

TEST_F(AudioComponents, PlayOnAwakeStartsOnEveryActivation) {
    auto& holder = rt.scene().createObject("Holder");
    // Hidden before the source is added, so that the first activation happens under the test's
    // control.
    holder.setActive(false);
    auto& source = holder.addComponent<AudioSource>();
    source.setClip(tone);
    EXPECT_TRUE(source.playOnAwake());
    EXPECT_FALSE(source.isPlaying()) << "hidden: not yet";

    holder.setActive(true);
    EXPECT_TRUE(source.isPlaying());
    rt.frames(10);
    EXPECT_NEAR(source.time(), 0.2, 0.01);
    // No frame ran before the activation, so these absolute times cover the source's first 0.2 s.
    EXPECT_GT(mix.rms(0.02, 0.2), 0.1);

    holder.setActive(false);
    EXPECT_FALSE(source.isPlaying());
    holder.setActive(true);
    EXPECT_TRUE(source.isPlaying());
    EXPECT_EQ(source.time(), 0) << "a new activation starts the clip over";

    // A child of the holder, so it is activated along with its parent; only its flag keeps it
    // quiet.
    auto& quiet = rt.scene().createObject("Quiet", &holder).addComponent<AudioSource>();
    quiet.setPlayOnAwake(false);
    quiet.setClip(tone);
    holder.setActive(false);
    holder.setActive(true);
    EXPECT_FALSE(quiet.isPlaying());
}

TEST_F(AudioComponents, SceneFileLoadsClipsBesideItAndPlaysOnAwake) {
    const Json doc = Json::parse(R"({"name": "s", "objects": [
        {"name": "Ears", "components": [{"type": "AudioListener"}]},
        {"name": "Music", "components": [
            {"type": "AudioSource", "clip": "tone.wav", "loop": true, "volume": 0.5, "pitch": 2}]}]})");
    // The same tone at default volume gives the level against which the scene's volume of 0.5 is
    // measured as a ratio.
    AudioSource& reference = makeSource("Reference");
    reference.play();
    const double full = listen(0.2);
    reference.stop();
    rt.activateScene(SceneFile::fromJson(rt, doc, "s.scene.json", dir.path().string()));
    auto* source = rt.find("Music")->getComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    // The pointer equals the clip loaded in SetUp, so a second request for the same file shares
    // it.
    EXPECT_EQ(source->clip(), tone) << "one clip per file";
    EXPECT_TRUE(source->isPlaying());
    const double start = mix.seconds();
    // 40 frames are 0.8 s, while the clip at pitch 2 lasts 0.25 s, so it must have looped to be
    // still playing.
    rt.frames(40);
    EXPECT_TRUE(source->isPlaying()) << "looping";
    EXPECT_NEAR(mix.frequency(start + 0.02, mix.seconds()), 880, 5);
    EXPECT_NEAR(mix.rms(start + 0.05, mix.seconds()) / full, 0.5, 0.02);

    const Json bad = Json::parse(R"({"name": "b", "objects": [
        {"name": "Broken", "components": [{"type": "AudioSource", "clip": "missing.wav"}]}]})");
    try {
        SceneFile::fromJson(rt, bad, "b.scene.json", dir.path().string());
        FAIL() << "a missing clip must not load";
    } catch (const SceneLoadError& e) {
        // The message has to name both the scene and the missing clip.
        EXPECT_NE(std::string(e.what()).find("b.scene.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("missing.wav"), std::string::npos) << e.what();
    }
}

TEST_F(AudioComponents, ListenerTapGetsTheFrameTimeOfTheMix) {
    EXPECT_EQ(listener->sampleRate(), 44100);
    EXPECT_EQ(static_cast<int>(listener->speakerMode()), 2);
    int frames = 0;
    double energy = 0;
    // The tap writes to locals by reference, so it must be removed before they go out of scope.
    const int tap = listener->addTap([&](const AudioBlock& block) {
        frames += block.frames();
        for (float s : block.samples)
            energy += double(s) * s;
    });
    makeSource("Source").play();
    rt.frames(50);
    listener->removeTap(tap);
    // A tap still attached would count about 4410 more frames here and break the total below.
    rt.frames(5);
    EXPECT_NEAR(frames, 44100, 1) << "1 s of frames, give or take the sample carried over";
    EXPECT_GT(energy, 1000);
}

TEST_F(AudioComponents, StreamedSoundPlaysWithoutAClip) {
    auto& source = rt.scene().createObject("Screen").addComponent<AudioSource>();
    LogCapture log;
    // One second of sound is queued and less than half of it is listened to, so the stream does
    // not run dry during the measurement.
    source.queueSamples(audio_test::sineSamples(Sine{.frequency = 440, .frames = 44100}), 1, 44100);
    source.play();
    EXPECT_TRUE(source.isPlaying());
    EXPECT_GT(listen(0.3), 0.1);
    EXPECT_NEAR(mix.frequency(0.05, 0.3), 440, 2);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
    source.stopStream();
    EXPECT_FALSE(source.isPlaying());
}

TEST_F(AudioComponents, OneShotPlaysOverAndTimeScaleDoesNotSlowSound) {
    auto& source = makeSource("Shots", false);
    // Scaled by 0.1, the 30 frames would cover only 0.06 s and the clip would still be playing.
    rt.clock().setTimeScale(0.1f);
    source.playOneShot(tone, 1.0f);
    EXPECT_TRUE(source.isPlaying());
    rt.frames(30);
    EXPECT_FALSE(source.isPlaying()) << "a 0.5 s clip is over after 0.6 s of frames";
    EXPECT_EQ(source.clip(), tone);
}

} // namespace

namespace {

using namespace engine;

// Runs a function once from inside the runtime's walk over its subsystems.
struct HookRunner : Subsystem {
    std::function<void()> once;
    void animate(Runtime&) override {
        // The function is taken out before it is called, so it runs a single time even if a frame
        // is started from within it, and later frames find nothing to do.
        if (once) std::exchange(once, nullptr)();
    }
};

TEST(AudioSystemInstall, ASourceInARuntimeWithoutAudioInstallsIt) {
    Runtime rt;
    rt.clock().useFixedFrameTime(0.02f);
    // The runtime takes ownership; the reference is kept to set the hook later and is valid while
    // the runtime lives.
    auto& hooks = static_cast<HookRunner&>(rt.addSubsystem(std::make_unique<HookRunner>()));
    auto& source = rt.scene().createObject("Source").addComponent<AudioSource>();
    source.setClip(AudioClip::fromSamples("tone", 1, 44100, audio_test::sineSamples(Sine{.frames = 44100})));
    // Playing from inside the walk makes the audio system get installed while the runtime is going
    // through its subsystems, the moment at which changing that list is delicate.
    hooks.once = [&] { source.play(); };
    rt.frame();
    ASSERT_NE(rt.subsystem<AudioSystem>(), nullptr) << "joined the runtime at the end of the frame";
    EXPECT_TRUE(source.isPlaying());
    // Ten frames give 0.2 s, so the frame that installed the system did not advance the source.
    rt.frames(10);
    EXPECT_NEAR(source.time(), 0.2, 0.01) << "and mixes every frame since";
    EXPECT_EQ(&installAudio(rt), rt.subsystem<AudioSystem>()) << "one system per runtime";
}

} // namespace
