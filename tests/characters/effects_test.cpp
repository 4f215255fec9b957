// The sound, particle, balloon and lamp operations the content's animation events call, and the
// hand effects that live half a second.

#include "character_world.h"
#include "characters/animation_utilities.h"
#include "engine/audio/audio_source.h"
#include "engine/particles/particle_system.h"
#include "engine/render/renderer_components.h"
#include "platform/engine.h"

#include <gtest/gtest.h>

using characters_test::CharacterWorld;

namespace {

// op joins a component type and one of its operations with a dot, as in "effect.roar". The calls
// here pass one index or nothing.
void call(CharacterWorld& w, const std::string& object, const std::string& op,
          std::vector<engine::Value> args = {}) {
    engine::callOperation(w.obj(object), op, args);
}

// One second outlasts the 0.4 s that the roar test lets it run, so a started clip still counts as
// playing when it is checked.
engine::AudioClipPtr clip(const std::string& name) {
    return engine::AudioClip::fromSamples(name, 1, 8000, std::vector<float>(8000, 0.1f)); // 1 s
}

// Gives a readable word for a source without a clip, so a failed comparison prints "(none)" and
// does not dereference null.
std::string clipName(engine::AudioSource& s) {
    return s.clip() ? s.clip()->name() : "(none)";
}

} // namespace

// Takes one source through three calls with no frame between them: index 1 looping, index 0 once,
// then an index outside the list. Each call has to take effect at once, since the source is
// checked straight after it.
TEST(SoundEvents, PlayAudioIdleSwitchesClipAndLoopAndRestarts) {
    CharacterWorld w(R"({"name": "S", "components": [{"type": "AudioSource"}, {"type": "playaudioidle", "asc": "S"}]})");
    auto& source = w.get<engine::AudioSource>("S");
    auto& idle = w.get<playaudioidle>("S");
    idle.ac = {clip("roar"), clip("steps")};

    call(w, "S", "playaudioidle.playaudioloop", {1});
    EXPECT_EQ(clipName(source), "steps");
    EXPECT_TRUE(source.loop());
    EXPECT_TRUE(source.isPlaying());

    // The looping "steps" is still playing here. A call that merely started playback would leave
    // that clip and the loop flag in place and fail the first two checks.
    call(w, "S", "playaudioidle.playaudio", {0});
    EXPECT_EQ(clipName(source), "roar");
    EXPECT_FALSE(source.loop());
    EXPECT_TRUE(source.isPlaying());

    // An index past the list keeps the clip it has and still plays it.
    call(w, "S", "playaudioidle.playaudio", {5});
    EXPECT_EQ(clipName(source), "roar");
    EXPECT_TRUE(source.isPlaying());
}

// playloopAudio reaches the source on its own object, its child or its parent; effect.roar uses
// its own and effect.hitt the child's. Three nested objects with a source each let a table row
// name the one that must sound.
TEST(SoundEvents, EachOperationPlaysTheSourceItNames) {
    struct Case {
        std::string op;
        std::string plays; // the one object whose source plays afterwards
    };
    const std::vector<Case> cases = {
        {"playloopAudio.playthisaudio", "Parent/Me"},
        {"playloopAudio.playchildaudio", "Parent/Me/Child"},
        {"playloopAudio.playparentaudio", "Parent"},
        {"effect.roar", "Parent/Me"},
        {"effect.hitt", "Parent/Me/Child"},
    };
    const std::vector<std::string> all = {"Parent", "Parent/Me", "Parent/Me/Child"};
    for (const auto& c : cases) {
        // A new world for each row, so a sound started by one operation cannot be mistaken for the
        // work of the next.
        CharacterWorld w(R"({"name": "Parent", "components": [{"type": "AudioSource"}], "children": [
                               {"name": "Me", "components": [{"type": "AudioSource"}, {"type": "playloopAudio"}, {"type": "effect"}],
                                "children": [{"name": "Child", "components": [{"type": "AudioSource"}]}]}]})");
        // Every source gets a clip; otherwise one started by mistake could stay quiet for want of
        // a sound, and the mistake would not show.
        for (const auto& o : all)
            w.get<engine::AudioSource>(o).setClip(clip(o));
        call(w, "Parent/Me", c.op);
        // The comparison with c.plays checks both sides: the named source plays and the other two
        // stay silent.
        for (const auto& o : all)
            EXPECT_EQ(w.get<engine::AudioSource>(o).isPlaying(), o == c.plays) << c.op << " on " << o;
    }
}

TEST(SoundEvents, ARoarDoesNotRestartASoundAlreadyPlaying) {
    CharacterWorld w(R"({"name": "Rex", "components": [{"type": "AudioSource"}, {"type": "effect"}]})");
    auto& source = w.get<engine::AudioSource>("Rex");
    source.setClip(clip("roar"));
    call(w, "Rex", "effect.roar");
    w.frames(20); // 0.4 s into the one-second roar
    // 20 frames of 0.02 s should bring the clip to about 0.4 s; the bound of 0.3 leaves some room,
    // yet is far enough from 0 to tell a restart.
    const double at = source.time();
    ASSERT_GT(at, 0.3);
    call(w, "Rex", "effect.roar");
    // A restart would put the time back near 0, below the position noted before the second roar.
    EXPECT_GE(source.time(), at);
}

// The template is inactive at (5, 5, 5), away from both hands, so a copy that kept its place or
// its hidden state would fail. The copy becomes a child of the hand, which lets the test follow
// its life through the hand's child count.
TEST(HandEffects, ACopyOfTheParticleBurstsFromTheHandForHalfASecond) {
    CharacterWorld w(R"({"name": "Body", "components": [{"type": "effect", "particle": "Templates/Spark", "leftHand": "Body/Left", "rightHand": "Body/Right"}],
                         "children": [{"name": "Left", "position": [-1, 2, 0]}, {"name": "Right", "position": [1, 2, 0]}]},
                        {"name": "Templates", "children": [{"name": "Spark", "active": false, "position": [5, 5, 5]}]})");
    call(w, "Body", "effect.leftEfect");
    ASSERT_EQ(w.obj("Body/Left").childCount(), 1);
    // Used only before the frames below run, because the copy is taken off the hand once its half
    // second is over.
    engine::SceneObject& copy = *w.obj("Body/Left").child(0);
    EXPECT_TRUE(copy.activeInScene());
    // Body stands at the origin unturned, so the left hand's local (-1, 2, 0) is its world
    // position too.
    EXPECT_EQ(copy.transform().position(), glm::vec3(-1, 2, 0));
    EXPECT_FALSE(w.obj("Templates/Spark").activeSelf()); // the template stays as it was
    EXPECT_EQ(w.obj("Body/Right").childCount(), 0);
    w.frames(20); // 0.4 s
    EXPECT_EQ(w.obj("Body/Left").childCount(), 1);
    // 30 frames in all, 0.6 s, which is past the half second; the check before it came at 0.4 s.
    w.frames(10);
    EXPECT_EQ(w.obj("Body/Left").childCount(), 0);
}

// Neither system plays on awake, so any emission comes from the calls. The list holds two systems,
// which makes 0 and 1 the valid indices.
TEST(ParticleEvents, ShowAndHideParticlePlayAndStopByIndexAndAWrongIndexIsHarmless) {
    CharacterWorld w(R"({"name": "P0", "components": [{"type": "ParticleSystem", "emissionRate": 50, "playOnAwake": false}]},
                        {"name": "P1", "components": [{"type": "ParticleSystem", "emissionRate": 50, "playOnAwake": false}]},
                        {"name": "U", "components": [{"type": "showhideparticle", "objpar": ["P0", "P1"]}]})");
    auto& p0 = w.get<engine::ParticleSystem>("P0");
    auto& p1 = w.get<engine::ParticleSystem>("P1");
    call(w, "U", "showhideparticle.showparticle", {1});
    EXPECT_FALSE(p0.isEmitting());
    EXPECT_TRUE(p1.isEmitting());
    // 7 lies past the end and -1 before the start. Both calls must return without throwing and
    // leave P1 emitting, as index 1 had set it.
    call(w, "U", "showhideparticle.showparticle", {7});
    call(w, "U", "showhideparticle.hideparticle", {-1});
    EXPECT_TRUE(p1.isEmitting());
    call(w, "U", "showhideparticle.hideparticle", {1});
    EXPECT_FALSE(p1.isEmitting());
}

TEST(BalloonEvents, TheCandleShowsThenTheBalloonFliesWithItsAnimatorOn) {
    CharacterWorld w(
        R"({"name": "Balloon", "active": false, "components": [{"type": "Animator", "controller": )" +
        characters_test::controllerJson("Base Layer", {"idle", "flybaloon"}) + R"(}]},
           {"name": "Candle", "active": false}, {"name": "Number"}, {"name": "Sparks"},
           {"name": "U", "components": [{"type": "animatePlay", "baloon": "Balloon", "lilin": "Candle",
                                         "numberobj": "Number", "particleobj": "Sparks"}]})");
    // The balloon is still inactive here; obj finds hidden objects as well, so its animator can be
    // fetched before the balloon is shown.
    auto& animator = w.get<engine::Animator>("Balloon");
    call(w, "U", "animatePlay.onObject");
    EXPECT_TRUE(w.obj("Balloon").activeSelf());
    // The balloon appears with its animator off, so it stays put while the candle is lit;
    // offObject turns the animator on.
    EXPECT_FALSE(animator.enabled());
    EXPECT_TRUE(w.obj("Candle").activeSelf());
    EXPECT_FALSE(w.obj("Number").activeSelf());
    EXPECT_FALSE(w.obj("Sparks").activeSelf());

    call(w, "U", "animatePlay.offObject");
    EXPECT_FALSE(w.obj("Candle").activeSelf());
    EXPECT_TRUE(w.obj("Number").activeSelf());
    EXPECT_TRUE(w.obj("Sparks").activeSelf());
    EXPECT_TRUE(animator.enabled());
    // The animator needs a frame to reach the new state, so the name is checked only after one.
    w.frames(1);
    EXPECT_TRUE(animator.isName("Base Layer.flybaloon"));
}

// sprt[0] goes on the button when the astronaut has just been hidden, sprt[1] when it has just
// been shown. Three pushes from a visible astronaut give hidden, shown, hidden.
TEST(AstronautButton, EachPushTogglesTheAstronautAndTheButtonShowsWhatComesNext) {
    CharacterWorld w(R"({"name": "Astronaut"}, {"name": "Button", "components": [{"type": "Image"}]},
                        {"name": "Walk", "components": [{"type": "Animator"}]},
                        {"name": "U", "components": [{"type": "gantiAnimasi", "astronot": "Astronaut", "anims": "Walk"}]})");
    auto& u = w.get<gantiAnimasi>("U");
    auto hidden = engine::Sprite::whole(characters_test::texture("hidden"));
    auto shown = engine::Sprite::whole(characters_test::texture("shown"));
    u.sprt = {hidden, shown};
    auto& image = w.get<engine::Image>("Button");

    u.push(engine::Ref<engine::Image>(image));
    EXPECT_FALSE(w.obj("Astronaut").activeSelf());
    EXPECT_EQ(image.sprite, hidden);
    u.push(engine::Ref<engine::Image>(image));
    EXPECT_TRUE(w.obj("Astronaut").activeSelf());
    EXPECT_EQ(image.sprite, shown);
    // Without a button image it still toggles.
    u.push({});
    EXPECT_FALSE(w.obj("Astronaut").activeSelf());
}

// The component listens to its button only while it is active, so the test clicks in three
// situations: shown, hidden, and shown again.
TEST(AstronautButton, ItsOwnButtonPushesWithTheButtonsImageWhileItIsShown) {
    CharacterWorld w(R"({"name": "Astronaut"}, {"name": "Button", "components": [{"type": "Image"}, {"type": "Button"}]},
                        {"name": "U", "components": [{"type": "gantiAnimasi", "astronot": "Astronaut", "button": "Button"}]})");
    auto& u = w.get<gantiAnimasi>("U");
    auto hidden = engine::Sprite::whole(characters_test::texture("hidden"));
    u.sprt = {hidden, engine::Sprite::whole(characters_test::texture("shown"))};
    auto& button = w.get<engine::Button>("Button");
    button.click();
    EXPECT_FALSE(w.obj("Astronaut").activeSelf());
    EXPECT_EQ(w.get<engine::Image>("Button").sprite, hidden);
    w.obj("U").setActive(false);
    button.click();
    EXPECT_FALSE(w.obj("Astronaut").activeSelf()) << "a hidden component no longer listens";
    // The astronaut is hidden at this point. Had showing the component added a second listener,
    // one click would toggle twice and leave it hidden, failing the last check.
    w.obj("U").setActive(true);
    button.click();
    EXPECT_TRUE(w.obj("Astronaut").activeSelf()) << "and listens once again when shown, not twice";
}

TEST(Lamps, TheYetiLampAlternatesItsMaterialsEverySecondFromOneSecondOn) {
    CharacterWorld w(R"({"name": "Lamp", "components": [{"type": "MeshRenderer"}, {"type": "blinkingYettiLamp"}]})");
    auto& lamp = w.get<blinkingYettiLamp>("Lamp");
    auto off = std::make_shared<engine::Material>();
    off->color = glm::vec4(0.1f, 0.1f, 0.1f, 1);
    auto on = std::make_shared<engine::Material>();
    on->color = glm::vec4(1, 0.9f, 0.4f, 1);
    lamp.mat = {off, on};
    auto& renderer = w.get<engine::RendererComponent>("Lamp");
    // A colour of -1 stands for "nothing drawn". It equals neither material's colour, so a missing
    // material cannot pass for a lit or unlit lamp.
    auto colour = [&] { return renderer.drawnMaterial() ? renderer.drawnMaterial()->color : glm::vec4(-1); };
    const glm::vec4 before = colour();
    // 45 frames are 0.9 s, and the constructor's own frame adds 0.02 s, still short of the first
    // change.
    w.frames(45);
    EXPECT_EQ(colour(), before) << "nothing in the first second";
    std::vector<glm::vec4> seen;
    for (int s = 0; s < 3; ++s) {
        // The samples fall about half a second away from the changes at 1, 2 and 3 s, so a frame
        // more or less does not matter. The first change puts on mat[1], the lit one.
        w.frames(s == 0 ? 30 : 50); // 1.5 s, 2.5 s, 3.5 s
        seen.push_back(colour());
    }
    EXPECT_EQ(seen, (std::vector<glm::vec4>{on->color, off->color, on->color}));
}
