// Animators and clip players loaded from scene files: controllers and clips from files beside
// the scene or inline, and load errors that name the file at fault.

#include "animation_world.h"

#include <gmock/gmock.h>

using namespace engine;
using engine::fixtures::AnimationWorld;
using engine::fixtures::Probe;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

// Writes its word to the Probe on the same object when its state is entered. One line in
// Probe::calls then shows both that the behaviour was built from JSON and that its field was set:
// the file gives "hello", while "hi" would mean the field was skipped.
struct Greets : AnimatorStateBehaviour {
    std::string word = "hi";
    void onStateEnter(AnimatorInstance&, const StateInfo&, int) override {
        if (auto* p = object().getComponent<Probe>()) p->say(word);
    }
};

struct AnimationAssets : AnimationWorld {
    // The base constructor has already installed animation in rt when this runs. Registration has
    // to come before load(), because a controller that names an unregistered behaviour is
    // rejected, as the unknownThing case shows.
    AnimationAssets() { registerStateBehaviour<Greets>("greets", rt).field("word", &Greets::word); }

    // File references are looked up from folder(). "level.scene.json" is never written; it is just
    // the name that load errors begin with. The text itself must be valid JSON, since parse throws
    // its own exception type rather than SceneLoadError.
    std::unique_ptr<Scene> load(const std::string& sceneJson) {
        return SceneFile::fromJson(rt, nlohmann::json::parse(sceneJson), "level.scene.json", folder());
    }
};

// Height rises 10 units per second, so a y value reads as clip time times 10. The event sits
// halfway, and because the clip loops it comes round at 0.5 s, 1.5 s and so on.
const char* kWaveClip = R"({"name": "wave", "length": 1, "loop": true,
  "curves": [{"path": "Hand", "property": "position.y", "keys": [[0, 0], [1, 10]]}],
  "events": [{"time": 0.5, "function": "ping"}]})";

TEST_F(AnimationAssets, AnimatorsLoadTheirControllersFromFilesOrInline) {
    write("anim/clips/wave.clip.json", kWaveClip);
    // Clip paths in a controller file count from that file's own folder: "clips/wave.clip.json"
    // here means anim/clips/wave.clip.json. The inline controller below writes the longer path
    // because it counts from the scene's folder. No default state is given, so the first one,
    // wave, starts.
    write("anim/hero.controller.json", R"({
      "name": "hero",
      "parameters": [{"name": "calm", "type": "trigger"}],
      "clips": ["clips/wave.clip.json", {"name": "rest", "length": 1, "curves": []}],
      "layers": [{"name": "Base Layer",
        "states": [{"name": "wave", "clip": "wave",
                    "behaviours": [{"type": "greets", "fields": {"word": "hello"}}]},
                   {"name": "rest", "clip": "rest"}],
        "transitions": [{"from": "wave", "to": "rest", "conditions": [{"parameter": "calm"}]}]}]
    })");
    rt.activateScene(load(R"({"objects": [
      {"name": "Hero", "components": [{"type": "Animator", "controller": "anim/hero.controller.json"},
                                       {"type": "Probe"}],
       "children": [{"name": "Hand"}]},
      {"name": "Inline", "components": [
         {"type": "Animator", "speed": 2, "controller": {
            "name": "inline", "clips": ["anim/clips/wave.clip.json"],
            "layers": [{"name": "base", "states": [{"name": "hold", "clip": "wave"}]}]}},
         {"type": "Probe"}],
       "children": [{"name": "Hand"}]},
      {"name": "Score", "components": [{"type": "Animation", "clips": ["anim/clips/wave.clip.json"]},
                                       {"type": "Probe"}],
       "children": [{"name": "Hand"}]}
    ]})"));
    SceneObject* hero = rt.find("Hero");
    SceneObject* inl = rt.find("Inline");
    ASSERT_TRUE(hero && inl);
    Animator* heroAnimator = hero->getComponent<Animator>();
    ASSERT_TRUE(heroAnimator && heroAnimator->controller);
    EXPECT_EQ(heroAnimator->controller->name, "hero");

    // Three frames of 0.1 s give 0.3 s of clip, hence y = 3. The inline animator runs twice as
    // fast and is at 0.6 s, which gives y = 6 and has already passed the ping at 0.5.
    rt.frames(3);
    EXPECT_TRUE(heroAnimator->isName("Base Layer.wave"));
    EXPECT_NEAR(rt.find("Hero/Hand")->transform().localPosition().y, 3, 1e-4);
    EXPECT_NEAR(rt.find("Inline/Hand")->transform().localPosition().y, 6, 1e-4) << "speed 2 from the file";
    EXPECT_NEAR(rt.find("Score/Hand")->transform().localPosition().y, 3, 1e-4) << "plays automatically";
    EXPECT_TRUE(inl->getComponent<Animator>()->isName("base.hold"));
    EXPECT_THAT(hero->getComponent<Probe>()->calls, ElementsAre("say(hello)"));
    EXPECT_THAT(inl->getComponent<Probe>()->calls, ElementsAre("ping()"));
    rt.frames(3);
    EXPECT_THAT(hero->getComponent<Probe>()->calls, ElementsAre("say(hello)", "ping()"));
    EXPECT_THAT(inl->getComponent<Probe>()->calls, ElementsAre("ping()"))
        << "1.2 s of clip: the next is at 1.5";
    EXPECT_THAT(rt.find("Score")->getComponent<Probe>()->calls, ElementsAre("ping()"));

    heroAnimator->setTrigger("calm");
    rt.frame();
    EXPECT_TRUE(heroAnimator->isName("Base Layer.rest"));
}

TEST_F(AnimationAssets, BadControllersAreLoadErrorsNamingTheFile) {
    // Valid layers for the two cases whose only fault lies in a clip reference, so that the clip
    // is what the loader reports.
    const char* okLayers = R"("layers": [{"name": "Base Layer", "states": [{"name": "idle"}]}])";
    write("broken.controller.json", R"({"name": "broken", "layers": [)");
    write("param.controller.json", R"({"name": "param", "layers": [{"name": "Base Layer",
        "states": [{"name": "idle"}, {"name": "run"}],
        "transitions": [{"from": "idle", "to": "run", "conditions": [{"parameter": "fast"}]}]}]})");
    write("noclip.controller.json",
          std::string(R"({"name": "noclip", "clips": ["clips/none.json"], )") + okLayers + "}");
    write("behave.controller.json", R"({"name": "behave", "layers": [{"name": "Base Layer",
        "states": [{"name": "idle", "behaviours": ["unknownThing"]}]}]})");
    write("field.controller.json", R"({"name": "field", "layers": [{"name": "Base Layer",
        "states": [{"name": "idle", "behaviours": [{"type": "greets", "fields": {"word": 3}}]}]}]})");
    write("clips/bad.clip.json", R"({"name": "bad", "curves": [{"property": "colour", "keys": [[0, 1]]}]})");
    write("badclip.controller.json",
          std::string(R"({"name": "badclip", "clips": ["clips/bad.clip.json"], )") + okLayers + "}");

    // Every entry of mentions must appear in the message, in whatever order. The badclip case
    // lists three because the fault is two files deep: the controller, the clip it refers to and
    // the property in that clip.
    struct Case {
        const char* file;
        std::vector<const char*> mentions;
    } cases[] = {
        {"missing.controller.json", {"missing.controller.json", "cannot open"}},
        {"broken.controller.json", {"broken.controller.json", "not valid JSON"}},
        {"param.controller.json", {"param.controller.json", "unknown parameter 'fast'"}},
        {"noclip.controller.json", {"noclip.controller.json", "clips/none.json", "cannot open"}},
        {"behave.controller.json",
         {"behave.controller.json", "Base Layer.idle", "unknown state behaviour 'unknownThing'"}},
        {"field.controller.json", {"field.controller.json", "behaviour 'greets': field 'word'"}},
        {"badclip.controller.json", {"badclip.controller.json", "bad.clip.json", "colour"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string scene =
            R"({"objects": [{"name": "Hero", "components": [{"type": "Animator", "controller": ")" +
            std::string(c.file) + R"("}]}]})";
        // Loading without an exception has to be reported by hand, or the case would pass
        // unnoticed. An exception of another type is not caught here and fails the test.
        try {
            load(scene);
            ADD_FAILURE() << "loaded";
        } catch (const SceneLoadError& e) {
            std::string message = e.what();
            EXPECT_THAT(
                message,
                HasSubstr("level.scene.json: object 'Hero', component 'Animator', field 'controller'"));
            for (const char* m : c.mentions)
                EXPECT_THAT(message, HasSubstr(m));
        }
    }
    try {
        // The number 12 is neither a path string nor an inline clip object, the two forms a clips
        // entry may take.
        load(R"({"objects": [{"name": "Score", "components": [{"type": "Animation", "clips": [12]}]}]})");
        ADD_FAILURE() << "loaded";
    } catch (const SceneLoadError& e) {
        EXPECT_THAT(std::string(e.what()), HasSubstr("a clip is a file path or a clip object"));
    }
}

} // namespace
